// The Save command: progress captions, target file, failures, no nested save,
// and the save offered when the window closes.

#include "UiTestSupport.h"

#include "widgets/Marquee.h"

#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSignalSpy>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::test;

namespace {

// The browse dialog's save mode played by a stand-in that confirms `chosen` (or
// leaves by its exit button when it is empty).
struct BrowseStandIn
{
    int asked = 0;
    QString askedWith; // TitleText when asked
    QString chosen;
    std::function<void()> duringDialog;

    void answer(ui::DialogHost& host)
    {
        ++asked;
        askedWith = host.TitleText;
        if (duringDialog)
            duringDialog();
        if (!chosen.isEmpty()) {
            host.BaseName = chosen;
            host.BaseNF = QFileInfo(chosen).fileName();
            host.SaveBase = true;
        }
    }
};

struct Env : WindowEnv
{
    BrowseStandIn browse;
    Env()
    {
        dialogs.on(ui::Dialog::Browse, [this](ui::DialogHost& host) { browse.answer(host); });
    }
};

const QString MainCaption = u"Редактор вопросов игры \"Тривикон !\""_s;

QStringList captionsDuring(QWidget& w, const std::function<void()>& action)
{
    QSignalSpy spy(&w, &QWidget::windowTitleChanged);
    action();
    QStringList out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).toString();
    return out;
}

// Runs `check` while the save is running, from inside its progress display.
void duringSave(const std::function<void()>& check)
{
    QTimer::singleShot(0, check);
}

// What the user sees: the hourglass is the application's override pointer (a
// pointer set on the disabled window would not show).
bool hourglassShown()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

bool runningAsRoot()
{
#ifdef Q_OS_UNIX
    return geteuid() == 0;
#else
    return false;
#endif
}

} // namespace

class TestSave : public QObject, FixtureFolder
{
    Q_OBJECT

private slots:
    void progressCaptions_data();
    void progressCaptions();
    void savesUnchangedBaseAgain();
    void saveKeepsFocus();
    void newBaseAsksForFile_data();
    void newBaseAsksForFile();
    void alwaysSaveOnNewBaseAsksEachTime();
    void emptyNameIsAskedFor();
    void failedSave_data();
    void failedSave();
    void noSecondSaveWhileOneRuns();
    void noSaveWhileFailureIsShown();
    void failedAutosaveWaitsForChange_data();
    void failedAutosaveWaitsForChange();
    void closeWithChanges_data();
    void closeWithChanges();
    void closeAfterFailedSaveStaysOpen();
    void closeDuringSaveWaitsForIt();
};

void TestSave::progressCaptions_data()
{
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QStringList>("progress");
    QTest::newRow("10") << 10 << false << QStringList{u"0.0"_s, u"8.3"_s, u"16.7"_s};
    QTest::newRow("0") << 0 << false << QStringList{u"0.0"_s, u"50.0"_s, u"100.0"_s};
    QTest::newRow("10, Russian locale") << 10 << true << QStringList{u"0,0"_s, u"8,3"_s, u"16,7"_s};
}

void TestSave::progressCaptions()
{
    QFETCH(int, questions);
    QFETCH(bool, russian);
    QFETCH(QStringList, progress);
    const QLocale before;
    QLocale::setDefault(russian ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c());
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });

    Env env;
    ui::Form1& f = env.make();
    openBase(f, bareBase(u"progress.qb1"_s, questions));
    f.EditBase = true;
    QStringList expected;
    for (const QString& p : progress)
        expected << u"Выполнено: "_s + p + u'%';
    expected << MainCaption;
    QCOMPARE(captionsDuring(f, [&] { f.mnuDataBaseSave_Click(); }), expected);
    QCOMPARE(f.windowTitle(), MainCaption);
    QCOMPARE(env.messages.count(), 0);
}

void TestSave::savesUnchangedBaseAgain()
{
    const QString p = bareBase(u"again.qb1"_s, 3);
    Env env;
    ui::Form1& f = env.make();
    openBase(f, p);
    const QByteArray before = readFileBytes(p);
    f.Marquee3->setCaption(u"stale"_s);
    f.store().BaseInformation[Version] = u"0.01.0"_s;
    QVERIFY(!f.EditBase);

    bool busy = false;
    duringSave([&] { busy = !f.isEnabled() && hourglassShown(); });
    QCOMPARE(countSaves(f, [&] { f.mnuDataBaseSave_Click(); }), 1);
    QVERIFY(busy);

    const QByteArray after = readFileBytes(p);
    QVERIFY(after != before); // scrambled afresh
    QCOMPARE(env.browse.asked, 0);
    QCOMPARE(env.messages.count(), 0);
    QVERIFY(!f.EditBase);
    QCOMPARE(f.store().BaseInformation[Version], u"0.07.2"_s);
    QCOMPARE(f.Marquee3->Caption(), u" 3 "_s); // the panel was refreshed
    QCOMPARE(f.BaseSize, QFileInfo(p).size());
    QVERIFY(f.isEnabled());
    QVERIFY(!QGuiApplication::overrideCursor());
    f.Timer1_Timer();
    QVERIFY(!f.mnuDataBaseSave->isEnabled());

    // The file reads back the same.
    Env other;
    ui::Form1& g = other.make();
    openBase(g, p);
    QCOMPARE(g.Combo1->count(), 3);
    QCOMPARE(g.store().QuestText[2], u"Вопрос номер 2"_s);
}

// The window is disabled while it saves; the user browsing the list with the
// keys (an autosave comes at any moment) must find the focus where it was.
void TestSave::saveKeepsFocus()
{
    const QString p = bareBase(u"focus.qb1"_s, 3);
    Env env;
    ui::Form1& f = env.start();
    openBase(f, p);
    f.Timer1_Timer();
    f.show();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.Combo1->setFocus(Qt::TabFocusReason);
    QVERIFY(f.Combo1->hasFocus());

    f.EditBase = true;
    QCOMPARE(countSaves(f, [&] { f.mnuDataBaseSave_Click(); }), 1);
    QVERIFY(f.Combo1->hasFocus());
}

void TestSave::newBaseAsksForFile_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("left with exit") << false;
    QTest::newRow("file confirmed") << true;
}

void TestSave::newBaseAsksForFile()
{
    QFETCH(bool, confirm);
    const QString target = path(confirm ? u"chosen.qb1"_s : u"never.qb1"_s);
    QFile::remove(target);
    Env env;
    ui::Form1& f = env.make();
    f.BaseName = u"New"_s;
    f.BaseNF = u"UnNamed"_s;
    f.EditBase = true;
    f.ZeroInfo = true;
    f.store().setCount(0);
    f.setWindowTitle(u"Окно до сохранения"_s);
    if (confirm)
        env.browse.chosen = target;
    QString captionAsked;
    bool hourglassInDialog = true;
    env.browse.duringDialog = [&] {
        captionAsked = f.windowTitle();
        hourglassInDialog = hourglassShown();
    };

    f.mnuDataBaseSave_Click();
    QCOMPARE(env.browse.asked, 1);
    QCOMPARE(env.browse.askedWith, u"1Выберите файл для сохранения"_s);
    QCOMPARE(captionAsked, saveStartCaption());
    QVERIFY(!hourglassInDialog); // the dialog waits for the user
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(f.windowTitle(), u"Окно до сохранения"_s);
    QVERIFY(f.isEnabled());
    QCOMPARE(env.messages.count(), 0);
    QCOMPARE(QFileInfo::exists(target), confirm);
    QCOMPARE(f.EditBase, !confirm);
    QCOMPARE(f.BaseName, confirm ? target : u"New"_s);
    if (confirm) {
        QCOMPARE(f.Marquee1->Caption(), u" chosen.qb1 "_s);
        // From now on the base has its file: no more questions.
        f.EditBase = true;
        f.mnuDataBaseSave_Click();
        QCOMPARE(env.browse.asked, 1);
        QVERIFY(!f.EditBase);
    }
}

void TestSave::alwaysSaveOnNewBaseAsksEachTime()
{
    Env env;
    env.settings.set(keys::AlwaysSave, u"1"_s);
    ui::Form1& f = env.make();
    f.BaseName = u"New"_s;
    f.EditBase = true;
    f.TestSave();
    f.TestSave();
    QCOMPARE(env.browse.asked, 2);
    QVERIFY(f.EditBase);
}

// A base that failed to decode leaves questions listed and no file name; saving
// them must ask for a file, never write to the empty name.
void TestSave::emptyNameIsAskedFor()
{
    const QString broken = path(u"broken.qb1"_s);
    QVERIFY(writeRawFile(broken, secondQuestionUndecodable()));
    const QByteArray brokenBytes = readFileBytes(broken);
    Env env;
    env.settings.setFileList({broken});
    ui::Form1& f = env.start();
    f.mnuFileFile_Click(1);
    QCOMPARE(env.messages.count(), 1); // the decoder's
    QVERIFY(f.BaseName.isEmpty());
    QCOMPARE(f.Combo1->count(), 1);
    env.messages.clear();

    f.EditBase = true; // e.g. the listed question was changed
    env.clock.now = 1; // a tick, well before the autosave is due
    f.Timer1_Timer();
    QVERIFY(f.mnuDataBaseSave->isEnabled());
    f.mnuDataBaseSave_Click();
    QCOMPARE(env.browse.asked, 1);
    QCOMPARE(env.messages.count(), 0);
    QVERIFY(f.EditBase);
    QVERIFY(f.BaseName.isEmpty());
    QCOMPARE(readFileBytes(broken), brokenBytes);

    const QString rescued = path(u"rescued.qb1"_s);
    env.browse.chosen = rescued;
    f.mnuDataBaseSave_Click();
    QCOMPARE(env.browse.asked, 2);
    QCOMPARE(env.messages.count(), 0);
    QVERIFY(!f.EditBase);
    Env other;
    ui::Form1& g = other.make();
    openBase(g, rescued);
    QCOMPARE(g.Combo1->count(), 1);
}

void TestSave::failedSave_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("number");
    QTest::newRow("folder gone") << u"folder"_s << 76;
    QTest::newRow("target is a folder") << u"isdir"_s << 75;
    QTest::newRow("line too long") << u"long"_s << 6;
    QTest::newRow("read-only file") << u"readonly"_s << 70;
}

void TestSave::failedSave()
{
    QFETCH(QString, kind);
    QFETCH(int, number);
    if (kind == u"readonly"_s && runningAsRoot())
        QSKIP("the superuser may write any file");

    const QString p = bareBase(u"failing_"_s + kind + u".qb1"_s, 3);
    const QByteArray bytes = readFileBytes(p);
    Env env;
    ui::Form1& f = env.make();
    openBase(f, p);
    const QString panelSize = f.Marquee2->Caption();
    f.EditBase = true;
    QString target = p;
    if (kind == u"folder"_s) {
        target = path(u"gone/x.qb1"_s);
    } else if (kind == u"isdir"_s) {
        target = path(u"adir"_s);
        QVERIFY(QDir().mkpath(target));
    } else if (kind == u"long"_s) {
        f.store().QuestText[2] = QString(40000, u'Ж');
    } else if (kind == u"readonly"_s) {
        QVERIFY(QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    }
    const auto writable = qScopeGuard(
        [&] { QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner); });
    f.BaseName = target;
    bool hourglassOverBox = true;
    env.messages.onMessage = [&](const ui::MessageRequest&) {
        hourglassOverBox = hourglassShown();
    };

    QCOMPARE(captionsDuring(f, [&] { f.mnuDataBaseSave_Click(); }).last(), MainCaption);
    QCOMPARE(env.messages.count(), 1);
    const ui::MessageRequest& r = env.messages.requests.first();
    QVERIFY2(r.text.endsWith(u" (№"_s + QString::number(number) + u")."_s), qPrintable(r.text));
    QCOMPARE(r.buttons, ui::Buttons::Ok);
    QCOMPARE(r.icon, ui::Icon::Critical);
    QVERIFY(!hourglassOverBox);
    QVERIFY(f.EditBase);
    QVERIFY(f.isEnabled());
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(f.Marquee2->Caption(), panelSize);
    QCOMPARE(readFileBytes(p), bytes); // the file on disk is untouched
    if (kind == u"folder"_s)
        QVERIFY(!QFileInfo::exists(target));
    f.Timer1_Timer();
    QVERIFY(f.mnuDataBaseSave->isEnabled());
}

void TestSave::noSecondSaveWhileOneRuns()
{
    const QString p = bareBase(u"once.qb1"_s, 2);
    Env env;
    env.settings.set(keys::Interval, u"0"_s); // every tick would autosave
    ui::Form1& f = env.make();
    env.clock.now = 100;
    f.startUp();
    openBase(f, p);
    f.EditBase = true;
    env.clock.now = 200;

    bool saving = false;
    duringSave([&] {
        saving = f.isSaving();
        f.mnuDataBaseSave_Click(); // Ctrl+S again
        f.Timer1_Timer();          // the autosave's tick
    });
    QCOMPARE(countSaves(f, [&] { f.mnuDataBaseSave_Click(); }), 1);
    QVERIFY(saving);
    QVERIFY(!f.isSaving());
    QCOMPARE(f.lastSaveTime(), 200.0f); // the tick counted as an autosave

    // A tick while the file dialog of a save is open starts nothing either.
    f.BaseName = u"New"_s;
    f.EditBase = true;
    env.browse.duringDialog = [&] { f.Timer1_Timer(); };
    QCOMPARE(countSaves(f, [&] { f.mnuDataBaseSave_Click(); }), 1);
    QCOMPARE(env.browse.asked, 1);
    QCOMPARE(env.messages.count(), 0);
}

// The timer ticks on while the failure of an autosave is shown; each tick must
// not start another failing save with another box over the first.
void TestSave::noSaveWhileFailureIsShown()
{
    const QString p = bareBase(u"boxed.qb1"_s, 2);
    Env env;
    env.settings.set(keys::Interval, u"0"_s); // every tick would autosave
    ui::Form1& f = env.start();
    openBase(f, p);
    f.BaseName = path(u"gone/boxed.qb1"_s);
    f.EditBase = true;
    int ticks = 0;
    env.messages.onMessage = [&](const ui::MessageRequest&) {
        if (++ticks <= 3)
            f.Timer1_Timer();
    };
    QCOMPARE(countSaves(f, [&] { f.Timer1_Timer(); }), 1);
    QCOMPARE(env.messages.count(), 1);
    QVERIFY(env.messages.requests.first().text.endsWith(u"(№76)."_s));
    QVERIFY(f.EditBase);
    QVERIFY(!f.isSaving());
}

void TestSave::failedAutosaveWaitsForChange_data()
{
    QTest::addColumn<bool>("newBase");
    QTest::newRow("file cannot be written") << false;
    QTest::newRow("no file chosen for a new base") << true;
}

// With "Interval" 0 every tick is due: an autosave that cannot write must not
// come back (box or file dialog) 100 ms after the user got rid of it.
void TestSave::failedAutosaveWaitsForChange()
{
    QFETCH(bool, newBase);
    const QString p = bareBase(u"waiting.qb1"_s, 2);
    Env env;
    env.settings.set(keys::Interval, u"0"_s);
    ui::Form1& f = env.start();
    openBase(f, p);
    f.BaseName = newBase ? u"New"_s : path(u"gone/waiting.qb1"_s);
    f.EditBase = true;
    const int boxes = newBase ? 0 : 1;
    const auto asked = [&] { return env.messages.count() + env.browse.asked; };

    QCOMPARE(countSaves(f, [&] { f.Timer1_Timer(); }), 1);
    QCOMPARE(asked(), 1);
    QCOMPARE(env.messages.count(), boxes);
    for (int tick = 0; tick < 3; ++tick)
        QCOMPARE(countSaves(f, [&] { f.Timer1_Timer(); }), 0);
    QCOMPARE(asked(), 1);
    QVERIFY(f.EditBase);

    // Save from the menu always tries; it fails the same way.
    QCOMPARE(countSaves(f, [&] { f.mnuDataBaseSave_Click(); }), 1);
    QCOMPARE(asked(), 2);
    QCOMPARE(countSaves(f, [&] { f.Timer1_Timer(); }), 0);

    // A change (every change runs TestSave) lets the autosave try again.
    f.TestSave();
    QCOMPARE(countSaves(f, [&] { f.Timer1_Timer(); }), 1);
    QCOMPARE(asked(), 3);

    // Once it can write, the base is saved and the autosave runs as before.
    if (newBase)
        env.browse.chosen = path(u"chosen.qb1"_s);
    else
        f.BaseName = p;
    f.TestSave();
    QCOMPARE(countSaves(f, [&] { f.Timer1_Timer(); }), 1);
    QVERIFY(!f.EditBase);
    f.EditBase = true;
    f.TestSave();
    QCOMPARE(countSaves(f, [&] { f.Timer1_Timer(); }), 1);
    QCOMPARE(env.messages.count(), newBase ? 0 : 3);
}

void TestSave::closeWithChanges_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("newBase");
    QTest::newRow("Yes saves") << true << false;
    QTest::newRow("No discards") << false << false;
    QTest::newRow("Yes on a new base, dialog left: stays open") << true << true;
}

void TestSave::closeWithChanges()
{
    QFETCH(bool, yes);
    QFETCH(bool, newBase);
    const QString p = bareBase(u"closing.qb1"_s, 2);
    const QByteArray before = readFileBytes(p);
    Env env;
    ui::Form1& f = env.start();
    openBase(f, p);
    if (newBase)
        f.BaseName = u"New"_s;
    f.EditBase = true;
    f.move(12, 21);
    env.messages.answerNext(yes ? ui::Answer::Yes : ui::Answer::No);

    const bool abandoned = yes && newBase;
    QCOMPARE(f.close(), !abandoned);
    QCOMPARE(env.messages.texts(), QStringList{u"Сохранить изменения ?"_s});
    QCOMPARE(env.browse.asked, abandoned ? 1 : 0);
    QCOMPARE(readFileBytes(p) != before, yes && !newBase);
    QCOMPARE(f.EditBase, !yes || newBase);
    // An abandoned save keeps the window, and with it the changes, open.
    QCOMPARE(env.settings.get(keys::PositionX), abandoned ? u"0"_s : u"12"_s);
    QCOMPARE(env.settings.get(keys::PositionY), abandoned ? u"0"_s : u"21"_s);
}

// The user asked to keep the changes and the file cannot be written: closing
// anyway would lose them, so the window stays for a save elsewhere.
void TestSave::closeAfterFailedSaveStaysOpen()
{
    const QString p = bareBase(u"stays.qb1"_s, 2);
    Env env;
    ui::Form1& f = env.start();
    openBase(f, p);
    f.BaseName = path(u"gone/stays.qb1"_s);
    f.EditBase = true;
    f.move(33, 44);
    f.show();
    env.messages.answerNext(ui::Answer::Yes);
    QVERIFY(!f.close());
    QVERIFY(f.isVisible());
    QCOMPARE(env.messages.count(), 2); // the question, then the failure
    QVERIFY(env.messages.requests[1].text.endsWith(u"(№76)."_s));
    QVERIFY(f.EditBase);
    QCOMPARE(env.settings.get(keys::PositionX), u"0"_s); // not closed: nothing written

    env.messages.answerNext(ui::Answer::No);
    QVERIFY(f.close());
    QVERIFY(!f.isVisible());
}

void TestSave::closeDuringSaveWaitsForIt()
{
    const QString p = bareBase(u"waits.qb1"_s, 2);
    const QByteArray before = readFileBytes(p);
    Env env;
    ui::Form1& f = env.start();
    openBase(f, p);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.move(23, 31);
    QTRY_COMPARE(f.pos(), QPoint(23, 31));
    f.EditBase = true;

    bool closedEarly = true;
    duringSave([&] { closedEarly = f.close(); });
    f.mnuDataBaseSave_Click();
    QVERIFY(!closedEarly);
    QVERIFY(readFileBytes(p) != before);
    QVERIFY(!f.EditBase);
    QTRY_VERIFY(!f.isVisible());       // the close follows the save
    QCOMPARE(env.messages.count(), 0); // saved already: nothing to ask
    QCOMPARE(env.settings.get(keys::PositionX), u"23"_s);
    QCOMPARE(env.settings.get(keys::PositionY), u"31"_s);
}

QBE_UI_TEST_MAIN(TestSave)
#include "tst_save.moc"
