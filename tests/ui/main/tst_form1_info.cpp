// Main window: the information panel (BaseInfo, DelInfo) and the failure form.

#include "UiTestSupport.h"

#include "widgets/Marquee.h"

#include <QFile>
#include <QLocale>
#include <QScopeGuard>
#include <QTextEdit>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::test;

// Calls BaseInfo, DelInfo and report on a window and compares what they leave in the captions
// Marquee1 to Marquee5, in infoOk() and in the list of message requests. Tests either set the
// window's fields and store by hand or open a sample base first. Each test function builds its own
// WindowEnv, so messages and window state do not carry over; the default QLocale is process-wide
// and has to be put back by the test that changes it.
class TestInfoPanel : public QObject, FixtureFolder
{
    Q_OBJECT

private slots:
    void baseInfoSizes_data();
    void baseInfoSizes();
    void baseInfoNewBase();
    void baseInfoVanishedFile();
    void delInfo();
    void failureForm();
};

// ---------------------------------------------------------------------------
// Information panel

void TestInfoPanel::baseInfoSizes_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("russianLocale");
    QTest::addColumn<QString>("caption"); // "#" stands for the decimal separator
    // The unit follows the raw byte count and rounding comes afterwards: 1048575 is below 1048576,
    // so it stays in kilobytes, and 1048575 / 1024 = 1023.999 is shown as 1024#00. At 1073741824
    // the caption is in plain bytes again.
    QTest::newRow("1023") << qint64(1023) << QString() << u" 1023 Байт "_s;
    QTest::newRow("1024") << qint64(1024) << QString() << u" 1#00 КилоБайт "_s;
    // The comma is written out instead of "#", so this row pins the Russian separator itself.
    QTest::newRow("1536 ru") << qint64(1536) << u"ru"_s << u" 1,50 КилоБайт "_s;
    QTest::newRow("1048575") << qint64(1048575) << QString() << u" 1024#00 КилоБайт "_s;
    QTest::newRow("1048576") << qint64(1048576) << QString() << u" 1#00 МегаБайт "_s;
    QTest::newRow("1073741823") << qint64(1073741823) << QString() << u" 1024#00 МегаБайт "_s;
    QTest::newRow("1073741824") << qint64(1073741824) << QString() << u" 1073741824 Байт "_s;
}

void TestInfoPanel::baseInfoSizes()
{
    QFETCH(qint64, size);
    QFETCH(QString, russianLocale);
    QFETCH(QString, caption);
    // A default-constructed QLocale copies the current default. It is taken before the switch so
    // that the guard below can restore it on any return, a failed check included.
    const QLocale before;
    if (!russianLocale.isEmpty())
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });

    const QString p = path(u"sized.qb1"_s);
    QFile file(p);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.resize(size)); // sparse: no real disk use
    file.close();

    WindowEnv env;
    ui::Form1& f = env.make();
    f.BaseName = p;
    f.BaseNF = u"sized.qb1"_s;
    f.store().QuestText[0] = u"12"_s;
    f.store().BaseInformation[Author] = u"Автор А."_s;
    f.store().BaseInformation[Description] = u"Описание Б."_s;
    f.BaseInfo();
    // Removed ahead of the checks, because a failed QCOMPARE returns at once and would skip the
    // removal.
    QFile::remove(p);

    // The guard has not run yet, so QLocale() here is still the locale BaseInfo worked with.
    QCOMPARE(f.Marquee2->Caption(), QString(caption).replace(u'#', QLocale().decimalPoint()));
    QCOMPARE(f.BaseSize, size);
    QCOMPARE(f.Marquee1->Caption(), u" sized.qb1 "_s);
    QCOMPARE(f.Marquee3->Caption(), u" 12 "_s);
    QCOMPARE(f.Marquee4->Caption(), u" Автор А. "_s);
    QCOMPARE(f.Marquee5->Caption(), u" Описание Б. "_s);
    QVERIFY(f.infoOk());
    QCOMPARE(env.messages.count(), 0);
}

void TestInfoPanel::baseInfoNewBase()
{
    WindowEnv env;
    ui::Form1& f = env.make();
    f.BaseName = u"New"_s;
    f.BaseNF = u"UnNamed"_s;
    // A marker that differs from the expected 0 in the caption: it survives only if BaseInfo
    // leaves the field alone for a base named "New".
    f.BaseSize = 77;
    f.store().QuestText[0] = u"0"_s;
    f.BaseInfo();
    QCOMPARE(f.Marquee2->Caption(), u" 0 Байт "_s);
    QCOMPARE(f.Marquee1->Caption(), u" UnNamed "_s);
    QCOMPARE(f.Marquee3->Caption(), u" 0 "_s);
    QCOMPARE(f.BaseSize, qint64(77)); // the disk is not asked
    QVERIFY(f.infoOk());
    QCOMPARE(env.messages.count(), 0);
}

void TestInfoPanel::baseInfoVanishedFile()
{
    const QString base = sampleBase(u"vanish.qb1"_s, 2);
    WindowEnv env;
    ui::Form1& f = env.make();
    openBase(f, base);
    const QString before = f.Marquee2->Caption();
    // Holds for bytes, kilobytes and megabytes alike, since all three unit names end in "Байт".
    QVERIFY(before.endsWith(u"Байт "_s));
    QVERIFY(f.infoOk());

    QVERIFY(QFile::remove(base));
    // The other fields get new values once the file is gone. The failed size lookup must not stop
    // their captions from updating; only Marquee2 keeps its old text.
    f.BaseNF = u"другой.qb1"_s;
    f.store().QuestText[0] = u"7"_s;
    f.store().BaseInformation[Author] = u"Новый автор"_s;
    f.store().BaseInformation[Description] = u"Новое описание"_s;
    f.BaseInfo();

    QCOMPARE(env.messages.count(), 1);
    const ui::MessageRequest& r = env.messages.requests.first();
    QCOMPARE(r.text, u"Файл не найден (№53)."_s);
    QCOMPARE(r.buttons, ui::Buttons::Ok);
    QCOMPARE(r.icon, ui::Icon::Critical);
    QVERIFY(!f.infoOk());
    QCOMPARE(f.Marquee2->Caption(), before);
    QCOMPARE(f.Marquee1->Caption(), u" другой.qb1 "_s);
    QCOMPARE(f.Marquee3->Caption(), u" 7 "_s);
    QCOMPARE(f.Marquee4->Caption(), u" Новый автор "_s);
    QCOMPARE(f.Marquee5->Caption(), u" Новое описание "_s);
}

void TestInfoPanel::delInfo()
{
    const QString base = sampleBase(u"delinfo.qb1"_s, 2);
    WindowEnv env;
    ui::Form1& f = env.make();
    openBase(f, base);
    // The fields must hold something first, or the emptiness checks after DelInfo would prove
    // nothing.
    QVERIFY(!f.txtQuestion->toPlainText().isEmpty());
    QVERIFY(!f.Marquee4->Caption().trimmed().isEmpty());
    const QString m1 = f.Marquee1->Caption(), m2 = f.Marquee2->Caption(),
                  m3 = f.Marquee3->Caption();
    f.DelInfo();
    QVERIFY(f.txtQuestion->toPlainText().isEmpty());
    for (QTextEdit* t : f.txtVersion)
        QVERIFY(t->toPlainText().isEmpty());
    for (int i = 1; i <= 6; ++i)
        QVERIFY(f.store().BaseInformation[std::size_t(i)].isEmpty());
    QVERIFY(f.Marquee4->Caption().isEmpty());
    QVERIFY(f.Marquee5->Caption().isEmpty());
    QCOMPARE(f.Marquee1->Caption(), m1);
    QCOMPARE(f.Marquee2->Caption(), m2);
    QCOMPARE(f.Marquee3->Caption(), m3);
}

void TestInfoPanel::failureForm()
{
    WindowEnv env;
    ui::Form1& f = env.make();
    f.report(Failure{61, u"Диск заполнен"_s});
    QCOMPARE(env.messages.count(), 1);
    const ui::MessageRequest& r = env.messages.requests.first();
    QCOMPARE(r.title, u"Тривикон !"_s);
    QCOMPARE(r.text, u"Диск заполнен (№61)."_s);
    QCOMPARE(r.buttons, ui::Buttons::Ok);
    QCOMPARE(r.icon, ui::Icon::Critical);
}

QBE_UI_TEST_MAIN(TestInfoPanel)
#include "tst_form1_info.moc"
