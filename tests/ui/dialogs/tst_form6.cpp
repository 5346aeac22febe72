// The question count and size tool: the window, the values in each unit, the
// pass over the selected files, the folder lists, bad files and the base
// being edited put back when the tool closes.

#include "HostilePaths.h"
#include "UiTestSupport.h"

#include "settings/SettingsKeys.h"
#include "ui/dialogs/FolderBrowser.h"
#include "ui/dialogs/Form6.h"
#include "widgets/Marquee.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::ui;
using namespace qb::test;

namespace {

// Drives Form6 with clicks and keys over a FakeHost and a folder of small bases, checking the
// labels, the totals and what closing leaves in the host. Before each test init makes a new host
// and four bases of 3, 5, 7 and 2 questions, so selecting all of them gives 17. open() writes the
// settings before building the tool, click() selects files, and loads() and labels() read back the
// result. Counting loads files into the host's own store, so tests with a base being edited take
// storeTexts() first and compare it after closing.
qint64 fileSize(const QString& path)
{
    return QFileInfo(path).size();
}

// The texts of the store, for comparing one store with another.
QStringList storeTexts(const QuestionStore& s)
{
    // Each text is prefixed with its number, so a question that moved to another place makes two
    // lists differ even when the texts are the same.
    QStringList out;
    for (int n = 0; n <= MaxQuest; ++n) {
        // Entry 0 is written even when empty. A numbered entry is skipped only if it is both not
        // ready and without text, so a text left in a question that is not ready still shows up in
        // the comparison.
        if (n > 0 && !s.isReady(n) && s.QuestText[std::size_t(n)].isEmpty())
            continue;
        out << QString::number(n) + u' ' + s.QuestText[std::size_t(n)];
        if (n > 0) {
            // Readiness goes in as "1" or "0" before the answers, so question 3 with text T that
            // is ready gives "3 T", "1" and then its versions.
            out << QString::number(s.isReady(n));
            for (const QString& a : s.QuestVersions[std::size_t(n)])
                out << a;
        }
    }
    for (const QString& field : s.BaseInformation)
        out << field;
    return out;
}

// Records the text a label shows each time it is painted.
class PaintLog : public QObject
{
public:
    // `beside`: a label whose text at each of those paints goes to `besides`.
    explicit PaintLog(QLabel* label, QLabel* beside = nullptr) : m_label(label), m_beside(beside)
    {
        // The label has to outlive this object, because the destructor calls it to take the filter
        // off. A test therefore declares the log after the tool, and the log is destroyed first.
        label->installEventFilter(this);
    }
    ~PaintLog() override { m_label->removeEventFilter(this); }
    QStringList texts;
    QStringList besides;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Repaints with an unchanged text are dropped, since a label may be painted several times
        // for one value. Only the last entry is compared, so a text that returns after another one
        // is recorded again.
        if (watched == m_label && e->type() == QEvent::Paint &&
            (texts.isEmpty() || texts.last() != m_label->text())) {
            // Both lists grow in the same branch, so besides[i] is what the second label read when
            // texts[i] was painted. Clear the two together to keep them in step.
            texts << m_label->text();
            if (m_beside)
                besides << m_beside->text();
        }
        // False lets the event go on to the label, which then paints as usual.
        return false;
    }

private:
    QLabel* m_label;
    QLabel* m_beside;
};

} // namespace

// QObject stands first among the bases because moc requires it. The fixture folder lives as long
// as the test object, so files made by one test are still there for the next unless init removes
// them.
class TestForm6 : public QObject, FixtureFolder
{
    Q_OBJECT

    std::unique_ptr<FakeHost> m_host;
    // The tool changes the current folder of the process, so the folder at the start is kept here
    // and set again after each test.
    QString m_startFolder;
    // Default locale before the run, put back by cleanupTestCase because the default is shared by
    // the whole process.
    QLocale m_startLocale;

    // Valid from init to cleanup only; m_host is null outside a test.
    FakeHost& host() { return *m_host; }
    TempSettings& settings() { return m_host->tempSettings(); }
    QString bases() const { return path(u"bases"_s); }
    QString inBases(const QString& name) const { return joinPath(bases(), name); }

    // The tool over the fake host, opened in the folder of bases.
    std::unique_ptr<Form6> open(const QString& folder = QString())
    {
        // Both keys are written before the constructor runs, since the tool takes its first folder
        // from them. An empty argument stands for the folder of bases.
        settings().set(keys::SavePath, u"1"_s);
        settings().set(keys::Path, folder.isEmpty() ? bases() : folder);
        auto d = std::make_unique<Form6>(host());
        d->show();
        // QVERIFY cannot be used here, as it returns without a value and this function returns the
        // tool. A window that is not exposed gives a warning and the test goes on.
        if (!QTest::qWaitForWindowExposed(d.get()))
            qWarning("the count tool was not exposed");
        return d;
    }

    static QListWidget* files(const Form6& d) { return d.lists()->File1; }
    static int row(const Form6& d, const QString& name)
    {
        // Gives -1 for a name that is not listed. The comparison is case-sensitive, so "d.QB3"
        // must be spelled as on disk.
        const QStringList names = d.lists()->fileNames();
        return int(names.indexOf(name));
    }
    // A click on a listed file, with Ctrl or Shift as given.
    static void click(Form6& d, const QString& name, Qt::KeyboardModifiers mods = {})
    {
        QListWidget* list = files(d);
        const int r = row(d, name);
        // A failure returns from click() alone; the calling test runs on with the selection it
        // had, so its later comparisons may fail as well.
        QVERIFY2(r >= 0, qPrintable(name));
        // The item rectangle is in viewport coordinates, so a row scrolled out of view would put
        // the click outside the viewport. The list of 44 files in fortyFullBases needs this.
        list->scrollToItem(list->item(r));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, mods,
                          list->visualItemRect(list->item(r)).center());
    }
    // Relies on the host logging a load as "LoadBase " followed by the path. The order of the
    // calls is kept, so it also shows the order in which the files were read.
    QStringList loads() const { return m_host->calls.filter(u"LoadBase "_s); }
    static QStringList labels(const Form6& d)
    {
        // The order is size caption, size, unit, question total, then selected files of listed
        // files; expected lists in the tests follow it.
        return {d.Label1(0)->text(), d.Label2(0)->text(), d.Combo1->currentText(),
                d.Label2(1)->text(), d.Label2(2)->text()};
    }

private slots:
    void initTestCase()
    {
        m_startFolder = QDir::currentPath();
        // Taken before the default is replaced below, or the restore would put Russian back.
        m_startLocale = QLocale();
        // The separator the user sees is the system's; these tests read Russian.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY(QDir().mkpath(bases()));
    }
    void cleanupTestCase() { QLocale::setDefault(m_startLocale); }
    void init()
    {
        // A new host per test means that calls, failures, settings and store start afresh.
        m_host = std::make_unique<FakeHost>();
        QDir dir(bases());
        // System is in the filter because a FIFO, which badFiles can leave behind, is not listed
        // as a plain file. Subfolders are not touched, so "sub" and its contents stay from test to
        // test.
        for (const QString& name : dir.entryList(QDir::Files | QDir::System | QDir::Hidden)) {
            // Gives back the permissions that the unreadable case took away before the file is
            // removed.
            QFile::setPermissions(dir.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
            QVERIFY(dir.remove(name));
        }
        // 3 questions (with information), 5, 7 and 2 bare, and one of another kind.
        sampleBase(u"bases/a.qb0"_s, 3);
        bareBase(u"bases/b.qb1"_s, 5);
        bareBase(u"bases/c.qb6"_s, 7);
        bareBase(u"bases/d.QB3"_s, 2);
        QVERIFY(writeRawFile(inBases(u"notes.txt"_s), "x"));
    }
    void cleanup()
    {
        // A tool is a local of its test and is gone by now, so the host it refers to can be
        // destroyed.
        m_host.reset();
        QDir::setCurrent(m_startFolder);
    }

    // Every control speaks a name of its own.
    void everyControlIsNamed()
    {
        const auto d = open();
        const QStringList faults = unnamedControls(d.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
    }

    void window()
    {
        QVERIFY(showOwner(host(), Qt::red));
        const auto d = open();
        QCOMPARE(d->windowTitle(), u"Подсчет количества вопросов и занимаемого места"_s);
        const QString faults = dialogFrameFaults(*d, host().owner);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));

        // Drive and folder lists on the left, the files right, the frame below all.
        auto at = [&](QWidget* w) { return QRect(w->mapTo(d.get(), QPoint(0, 0)), w->size()); };
        const FolderBrowser* lists = d->lists();
        // All rectangles are mapped to the dialog, as the controls may have different parents and
        // their own geometry could not be compared. QRect's bottom and right are the last pixels
        // inside, so a strict comparison means the two do not overlap.
        QVERIFY(at(lists->Drive1).bottom() < at(lists->Dir1).top());
        QVERIFY(at(lists->Dir1).right() < at(lists->File1).left());
        QVERIFY(at(lists->File1).bottom() < at(d->Frame1).top());
        QVERIFY(at(lists->Dir1).bottom() < at(d->Frame1).top());
        for (QWidget* w : {static_cast<QWidget*>(d->Combo1), static_cast<QWidget*>(d->Check1),
                           static_cast<QWidget*>(d->Label2(2))})
            QVERIFY(at(d->Frame1).contains(at(w)));

        QCOMPARE(files(*d)->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(lists->pattern(), u"*.qb0;*.qb1;*.qb2;*.qb3;*.qb4;*.qb5;*.qb6"_s);
        // "d.QB3" is matched by the lower-case pattern, so matching ignores case, and notes.txt is
        // left out.
        QCOMPARE(lists->fileNames(), (QStringList{u"a.qb0"_s, u"b.qb1"_s, u"c.qb6"_s, u"d.QB3"_s}));
    }

    void controls_data()
    {
        // The name is both the row's title and the object name looked up by findChild, so renaming
        // a control in the tool breaks its row.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("spoken");
        // Hides the static row() of the class inside this function.
        auto row = [](const char* name, const QString& text, const QString& tip, bool bold,
                      const QString& spoken) {
            QTest::newRow(name) << QString::fromLatin1(name) << text << tip << bold << spoken;
        };
        row("Drive1", QString(), u"Текущий диск"_s, false, u"Текущий диск"_s);
        row("Dir1", QString(), u"Текущая папка"_s, false, u"Текущая папка"_s);
        row("File1", QString(), u"Список файлов в папке"_s, false, u"Список файлов в папке"_s);
        row("Frame1", u"Информация"_s, QString(), false, u"Информация"_s);
        row("Label1_0", u"Размер файла:"_s, QString(), false, u"Размер файла:"_s);
        row("Label2_0", u"0"_s, u"Размер файла"_s, true, u"0"_s);
        row("Combo1", u"Байт"_s, u"Единицы измерения для отображения размера"_s, true,
            u"Единицы измерения"_s);
        row("Label1_3", u"Точность:"_s, QString(), false, u"Точность:"_s);
        row("Combo2", u"1"_s, u"Количество знаков после целого"_s, true, u"Точность"_s);
        row("Check1", u"Авто размер"_s, u"Автоматический выбор единиц измерения"_s, false,
            u"Авто размер"_s);
        row("Label1_1", u"Количество вопросов:"_s, QString(), false, u"Количество вопросов:"_s);
        row("Label2_1", u"0"_s, u"Количество вопросов в выделенных файлах"_s, true, u"0"_s);
        row("Label1_2", u"Выделено фалов:"_s, QString(), false, u"Выделено фалов:"_s);
        // The count of listed files shows from the start.
        row("Label2_2", u"0 из 4"_s, u"Количество выделеных файлов"_s, true, u"0 из 4"_s);
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, tip);
        QFETCH(bool, bold);
        const auto d = open();
        QWidget* w = d->findChild<QWidget*>(name);
        QVERIFY(w);
        // QTEST takes the expected value from the "spoken" column of the current row, which is why
        // that column has no QFETCH.
        QTEST(spokenName(w), "spoken");
        // Stays empty for the folder and file lists, which match none of the casts. Drive1 is a
        // combo box too, but its text is left out, so its row expects an empty string as well.
        QString shown;
        if (auto* label = qobject_cast<QLabel*>(w))
            shown = label->text();
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            shown = name == u"Drive1"_s ? QString() : combo->currentText();
        else if (auto* box = qobject_cast<QCheckBox*>(w))
            shown = box->text();
        else if (auto* frame = qobject_cast<QGroupBox*>(w))
            shown = frame->title();
        QCOMPARE(shown, text);
        QCOMPARE(w->toolTip(), tip);
        QCOMPARE(w->font().bold(), bold);
    }

    void openingState()
    {
        const auto d = open();
        QStringList units;
        for (int i = 0; i < d->Combo1->count(); ++i)
            units << d->Combo1->itemText(i);
        // The order is that of the unit constants in Form6: the other tests use a constant such as
        // Form6::KiloByte directly as an index of this list.
        QCOMPARE(units, (QStringList{u"Байт"_s, u"КилоБайт"_s, u"МегаБайт"_s, u"ГигаБайт"_s,
                                     u"Бит"_s, u"КилоБит"_s, u"МегаБит"_s, u"ГигаБит"_s}));
        QCOMPARE(d->Combo2->count(), 3);
        // The index is the number of decimals, so the list offers 0, 1 and 2 and starts at 1.
        QCOMPARE(d->Combo2->currentIndex(), 1);
        QVERIFY(d->Check1->isChecked());
        // An empty total is shown in bytes, where decimals have no meaning, so the precision
        // caption and its list start hidden.
        QVERIFY(!d->Label1(3)->isVisible());
        QVERIFY(!d->Combo2->isVisible());
        QCOMPARE(host().BaseSize, qint64(0));
        // Opening lists the files without loading one; reading begins with a selection.
        QCOMPARE(host().calls, QStringList());
    }

    // The remembered folder is entered but, unlike the browse dialog, a folder
    // change is not stored; with "SavePath" 0 the tool starts where the process is.
    void remembersNoFolder()
    {
        QVERIFY(QDir().mkpath(path(u"bases/sub"_s)));
        {
            const auto d = open();
            QCOMPARE(d->lists()->folder(), bases());
            // Entering a folder also makes it the current folder of the process, and that is where
            // the second tool below starts.
            d->lists()->enterFolder(path(u"bases/sub"_s));
            QCOMPARE(settings().get(keys::Path), bases());
            QCOMPARE(QDir::toNativeSeparators(QDir::currentPath()), path(u"bases/sub"_s));
            d->close();
        }
        settings().set(keys::SavePath, u"0"_s);
        // Built directly, because open() would set "SavePath" back to 1.
        Form6 d(host());
        QCOMPARE(d.lists()->folder(), path(u"bases/sub"_s));
        // Needs "sub" to be empty. folderChangeResets puts two files there that init does not
        // remove, so this test has to stay ahead of it.
        QCOMPARE(d.Label2(2)->text(), u"0 из 0"_s);
    }

    void sizeValue_data()
    {
        // Halves go to the even neighbour: 2560 bytes are 2.5 KB and give 2, while 3584 are 3.5 KB
        // and give 4. With decimals the same holds for the last digit kept, so 1.25 becomes 1,2
        // and 1.75 becomes 1,8. The divisors are powers of two, so these are exact ties and not
        // products of inexact division.
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("value");
        QTest::newRow("1536 B, 1 decimal") << qint64(1536) << int(Form6::KiloByte) << 1 << u"1,5"_s;
        QTest::newRow("1536 B, 2 decimals: no trailing zero")
            << qint64(1536) << int(Form6::KiloByte) << 2 << u"1,5"_s;
        QTest::newRow("1536 B, 0 decimals") << qint64(1536) << int(Form6::KiloByte) << 0 << u"2"_s;
        QTest::newRow("2.5 KB to even below")
            << qint64(2560) << int(Form6::KiloByte) << 0 << u"2"_s;
        QTest::newRow("3.5 KB to even above")
            << qint64(3584) << int(Form6::KiloByte) << 0 << u"4"_s;
        QTest::newRow("1.25 KB, 1 decimal")
            << qint64(1280) << int(Form6::KiloByte) << 1 << u"1,2"_s;
        QTest::newRow("1.75 KB, 1 decimal")
            << qint64(1792) << int(Form6::KiloByte) << 1 << u"1,8"_s;
        QTest::newRow("1.125 KB, 2 decimals")
            << qint64(1152) << int(Form6::KiloByte) << 2 << u"1,12"_s;
        // One byte more than 2.5 KB is no longer a tie and goes up to 3.
        QTest::newRow("above a half") << qint64(2561) << int(Form6::KiloByte) << 0 << u"3"_s;
        QTest::newRow("whole KB") << qint64(2048) << int(Form6::KiloByte) << 2 << u"2"_s;
        // 5 / 1024 is about 0.005 and rounds to 0.00; the zeros after the separator are dropped
        // together with the separator.
        QTest::newRow("below one hundredth") << qint64(5) << int(Form6::KiloByte) << 2 << u"0"_s;
        // 5000000 / 1024 is 4882.8125. A Russian locale would normally put a space between the
        // thousands, and the value must not have one.
        QTest::newRow("no group separator")
            << qint64(5000000) << int(Form6::KiloByte) << 1 << u"4882,8"_s;
        // Bytes and bits are whole numbers, so the precision passed in has no effect on them.
        QTest::newRow("bytes exact")
            << qint64(123456789) << int(Form6::Byte) << 2 << u"123456789"_s;
        QTest::newRow("bits exact") << qint64(1536) << int(Form6::Bit) << 1 << u"12288"_s;
        // 3000000000 * 8 is 24000000000, which does not fit in 32 bits, so the multiplication has
        // to be done in 64.
        QTest::newRow("bits beyond 32 bits")
            << qint64(3000000000) << int(Form6::Bit) << 0 << u"24000000000"_s;
        QTest::newRow("MB") << qint64(1572864) << int(Form6::MegaByte) << 2 << u"1,5"_s;
        QTest::newRow("GB") << qint64(3221225472) << int(Form6::GigaByte) << 1 << u"3"_s;
        // Bit units multiply by 8 before dividing: 192 * 8 is 1536 bits, or 1.5 Kbit.
        QTest::newRow("Kbit") << qint64(192) << int(Form6::KiloBit) << 1 << u"1,5"_s;
        QTest::newRow("Mbit") << qint64(1048576) << int(Form6::MegaBit) << 0 << u"8"_s;
        QTest::newRow("Gbit") << qint64(67108864) << int(Form6::GigaBit) << 2 << u"0,5"_s;
        QTest::newRow("nothing") << qint64(0) << int(Form6::MegaBit) << 2 << u"0"_s;
    }
    void sizeValue()
    {
        QFETCH(qint64, bytes);
        QFETCH(int, unit);
        QFETCH(int, precision);
        QFETCH(QString, value);
        // Without a locale argument the default one applies, which initTestCase has set to
        // Russian.
        QCOMPARE(Form6::sizeValue(bytes, unit, precision), value);
        // The separator is the locale's.
        QString point = value;
        point.replace(u',', u'.');
        // Replacing the comma gives the text expected in the C locale; whole values have no comma
        // and must be the same in both.
        QCOMPARE(Form6::sizeValue(bytes, unit, precision, QLocale::c()), point);
    }

    void autoUnit_data()
    {
        // Rows stand on both sides of each border: 1023 stays in bytes and 1024 is the first value
        // in kilobytes. Gigabyte is the largest unit, so 2^40 bytes remain in it, and a bit unit
        // is never expected.
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("unit");
        QTest::newRow("0") << qint64(0) << int(Form6::Byte);
        QTest::newRow("1023") << qint64(1023) << int(Form6::Byte);
        QTest::newRow("1024") << qint64(1024) << int(Form6::KiloByte);
        QTest::newRow("1048575") << qint64(1048575) << int(Form6::KiloByte);
        QTest::newRow("1048576") << qint64(1048576) << int(Form6::MegaByte);
        QTest::newRow("1073741823") << qint64(1073741823) << int(Form6::MegaByte);
        QTest::newRow("1073741824") << qint64(1073741824) << int(Form6::GigaByte);
        QTest::newRow("a terabyte") << (qint64(1) << 40) << int(Form6::GigaByte);
    }
    void autoUnit()
    {
        QFETCH(qint64, bytes);
        QFETCH(int, unit);
        QCOMPARE(Form6::autoUnit(bytes), unit);
    }

    // Click, Ctrl and Shift, and the keys: every change counts the selected
    // files afresh, in list order, and the labels show each file as it is done.
    void countsTheSelection()
    {
        const auto d = open();
        PaintLog painted(d->Label2(2), d->Label1(0));
        const qint64 a = fileSize(inBases(u"a.qb0"_s)), b = fileSize(inBases(u"b.qb1"_s)),
                     c = fileSize(inBases(u"c.qb6"_s)), dd = fileSize(inBases(u"d.QB3"_s));
        // The total has to be past 1024 bytes for the kilobyte checks below to hold.
        QVERIFY(a + b + c + dd > 1024);

        click(*d, u"b.qb1"_s);
        QCOMPARE(loads(), QStringList{u"LoadBase "_s + inBases(u"b.qb1"_s)});
        QCOMPARE(labels(*d),
                 (QStringList{u"Размер файла:"_s, Form6::sizeValue(b, Form6::autoUnit(b), 1),
                              d->Combo1->itemText(Form6::autoUnit(b)), u"5"_s, u"1 из 4"_s}));
        QCOMPARE(host().BaseSize, b);

        // Cleared so that the next comparison covers one pass alone. The paint log forgets its
        // last text too, so "1 из 4" is recorded anew although the label already showed it.
        host().calls.clear();
        painted.texts.clear();
        painted.besides.clear();
        // Shift extends from the file clicked last, so b, c and d are selected and b is read a
        // second time: 5 + 7 + 2 is 14.
        click(*d, u"d.QB3"_s, Qt::ShiftModifier);
        QCOMPARE(loads(), (QStringList{u"LoadBase "_s + inBases(u"b.qb1"_s),
                                       u"LoadBase "_s + inBases(u"c.qb6"_s),
                                       u"LoadBase "_s + inBases(u"d.QB3"_s)}));
        QCOMPARE(d->Label1(0)->text(), u"Размер файлов:"_s);
        QCOMPARE(d->Label2(1)->text(), u"14"_s);
        QCOMPARE(host().BaseSize, b + c + dd);
        // Painted after every file, not only at the end.
        QCOMPARE(painted.texts, (QStringList{u"1 из 4"_s, u"2 из 4"_s, u"3 из 4"_s}));
        // The caption follows the count it stands beside.
        QCOMPARE(painted.besides,
                 (QStringList{u"Размер файла:"_s, u"Размер файлов:"_s, u"Размер файлов:"_s}));

        click(*d, u"a.qb0"_s, Qt::ControlModifier);
        QCOMPARE(d->Label2(1)->text(), u"17"_s);
        QCOMPARE(d->Label2(2)->text(), u"4 из 4"_s);
        QCOMPARE(host().BaseSize, a + b + c + dd);
        QCOMPARE(d->Label2(0)->text(), Form6::sizeValue(a + b + c + dd, Form6::KiloByte, 1));
        QCOMPARE(d->Combo1->currentIndex(), int(Form6::KiloByte));
        // Depends on the fixture sizes: the sum must not round to a whole number of kilobytes, or
        // there would be no separator to find.
        QVERIFY(d->Label2(0)->text().contains(u','));
        // The store holds the last file in list order.
        QCOMPARE(host().store().count(), 2);
        QCOMPARE(host().BaseNF, u"d.QB3"_s);

        // Keys: Down selects the next file alone, Shift+Down adds the one after.
        files(*d)->setFocus();
        // The Ctrl click left a.qb0 as the current item, so Down goes to b.qb1 with its 5
        // questions, and Shift+Down then adds the 7 of c.qb6.
        QTest::keyClick(files(*d), Qt::Key_Down);
        QCOMPARE(d->Label2(2)->text(), u"1 из 4"_s);
        QCOMPARE(d->Label1(0)->text(), u"Размер файла:"_s);
        QCOMPARE(d->Label2(1)->text(), u"5"_s);
        QTest::keyClick(files(*d), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(d->Label2(2)->text(), u"2 из 4"_s);
        QCOMPARE(d->Label2(1)->text(), u"12"_s);
        // A pass has to end with the tool enabled and the focus on the list, or the next key would
        // not reach it.
        QVERIFY(d->isEnabled());
        QVERIFY(files(*d)->hasFocus());
        QVERIFY(host().failures.isEmpty());
    }

    // The unit list, "Точность:" and the precision list follow the value's right
    // end; the precision is hidden for bytes and bits.
    void unitsFollowTheValue()
    {
        // 3146962 bytes, shown as "3" in megabytes and as eight digits in bits, which gives one
        // short and one wide value from one file. The contents are no base, but the length counts
        // all the same.
        const QByteArray big(3 * 1024 * 1024 + 1234, 'x');
        QVERIFY(writeRawFile(inBases(u"e.qb2"_s), big));
        const auto d = open();
        click(*d, u"e.qb2"_s);
        QCOMPARE(d->Combo1->currentText(), u"МегаБайт"_s);

        auto geometry = [&](QWidget* w) { return w->geometry(); };
        auto checkPlaces = [&](const char* where) {
            // Geometry is relative to the parent, so these comparisons take the label and the
            // lists to share one.
            const QRect value = geometry(d->Label2(0));
            const QRect units = geometry(d->Combo1);
            QVERIFY2(value.width() >=
                         d->Label2(0)->fontMetrics().horizontalAdvance(d->Label2(0)->text()),
                     where);
            // QRect's right is the last pixel inside, so two controls that touch have a gap of 1,
            // the least allowed here.
            const int gap = units.left() - value.right();
            QVERIFY2(gap >= 1 && gap <= 8, where);
            const bool decimals = d->Combo2->isVisible();
            // The caption and the precision list must show and hide together.
            QCOMPARE(d->Label1(3)->isVisible(), decimals);
            if (decimals) {
                const QRect caption = geometry(d->Label1(3));
                const QRect precision = geometry(d->Combo2);
                // The caption stands a little further from the units than the units from the
                // value, while the precision list keeps the same gap to its caption.
                QVERIFY2(caption.left() - units.right() > gap, where);
                QVERIFY2(caption.left() - units.right() <= 10, where);
                QCOMPARE(precision.left() - caption.right(), gap);
                QVERIFY2(d->Combo2->parentWidget()->rect().contains(precision), where);
            }
        };
        checkPlaces("MB");
        // Position of the unit list beside the short "3"; it must move right for the bits and come
        // back to this very place at the end.
        const int shortUnitsAt = geometry(d->Combo1).left();

        d->Combo1->setCurrentIndex(Form6::Bit);
        QCOMPARE(d->Label2(0)->text(), QString::number(big.size() * 8));
        QVERIFY(!d->Combo2->isVisible());
        checkPlaces("bits");
        QVERIFY(geometry(d->Combo1).left() > shortUnitsAt);

        // The five units with decimals other than megabytes, which were checked first.
        for (int unit :
             {Form6::KiloByte, Form6::GigaByte, Form6::KiloBit, Form6::MegaBit, Form6::GigaBit}) {
            d->Combo1->setCurrentIndex(unit);
            QVERIFY(d->Combo2->isVisible());
            checkPlaces("decimals");
        }
        d->Combo1->setCurrentIndex(Form6::Byte);
        QCOMPARE(d->Label2(0)->text(), QString::number(big.size()));
        QVERIFY(!d->Combo2->isVisible());

        d->Combo1->setCurrentIndex(Form6::KiloByte);
        d->Combo2->setCurrentIndex(0);
        // Changing the unit or the precision rewrites the value from the stored total, with no new
        // selection.
        QCOMPARE(d->Label2(0)->text(), Form6::sizeValue(big.size(), Form6::KiloByte, 0));
        d->Combo2->setCurrentIndex(2);
        QCOMPARE(d->Label2(0)->text(), Form6::sizeValue(big.size(), Form6::KiloByte, 2));

        // A short value after a wide one: the row closes up again.
        d->Combo2->setCurrentIndex(1);
        d->Combo1->setCurrentIndex(Form6::MegaByte);
        checkPlaces("MB again");
        QCOMPARE(geometry(d->Combo1).left(), shortUnitsAt);
    }

    // A unit chosen by hand holds until the next count or folder change while
    // "Авто размер" is ticked; unticked, nothing picks the unit.
    void autoSize()
    {
        QVERIFY(QDir().mkpath(path(u"bases/sub"_s)));
        const auto d = open();
        click(*d, u"a.qb0"_s);
        // Selects all four files, which together are past 1024 bytes.
        click(*d, u"d.QB3"_s, Qt::ShiftModifier);
        QCOMPARE(d->Combo1->currentIndex(), int(Form6::KiloByte));
        d->Combo1->setCurrentIndex(Form6::Bit);
        // The file is already selected, so Ctrl takes it out and starts a new count. The three
        // files left must still reach 1024 bytes for the kilobytes expected next.
        click(*d, u"a.qb0"_s, Qt::ControlModifier);
        QCOMPARE(d->Combo1->currentIndex(), int(Form6::KiloByte));

        d->Combo1->setCurrentIndex(Form6::MegaBit);
        d->lists()->enterFolder(path(u"bases/sub"_s));
        // The tick is still set, so the empty total of the new folder brings the unit back from
        // megabits to bytes. "0 из 0" again needs "sub" to be empty.
        QCOMPARE(labels(*d),
                 (QStringList{u"Размер файла:"_s, u"0"_s, u"Байт"_s, u"0"_s, u"0 из 0"_s}));

        d->lists()->enterFolder(bases());
        d->Check1->setChecked(false);
        d->Combo1->setCurrentIndex(Form6::GigaBit);
        click(*d, u"c.qb6"_s);
        // The count ran, but without the tick it leaves the chosen unit alone.
        QCOMPARE(d->Combo1->currentIndex(), int(Form6::GigaBit));
        // Ticking picks the unit at once.
        d->Check1->setChecked(true);
        // The unit comes from the total of the last count, here c.qb6 alone.
        QCOMPARE(d->Combo1->currentIndex(), Form6::autoUnit(host().BaseSize));
    }

    // An emptied selection resets the totals but leaves the labels; the next
    // unit change shows 0.
    void emptySelectionKeepsTheLabels()
    {
        const auto d = open();
        click(*d, u"a.qb0"_s);
        click(*d, u"b.qb1"_s, Qt::ControlModifier);
        const QStringList shown = labels(*d);
        // Counts as a selection change with no files, so the totals go to zero without any file
        // being read.
        files(*d)->clearSelection();
        QCOMPARE(labels(*d), shown);
        QCOMPARE(host().BaseSize, qint64(0));
        QCOMPARE(d->questTotal(), qint64(0));
        QCOMPARE(d->selCount(), qint64(0));
        // The list stands at 1, so choosing 0 is a real change and rewrites the value from the
        // zeroed total.
        d->Combo2->setCurrentIndex(0);
        QCOMPARE(d->Label2(0)->text(), u"0"_s);
    }

    // A folder change resets the texts; the count goes from the old folder's
    // list to the new one's.
    void folderChangeResets()
    {
        QVERIFY(QDir().mkpath(path(u"bases/sub"_s)));
        // One byte is enough, as these files are listed but never selected.
        for (const char* name : {"bases/sub/x.qb0", "bases/sub/y.qb5"})
            QVERIFY(writeRawFile(path(QString::fromLatin1(name)), "x"));
        const auto d = open();
        click(*d, u"a.qb0"_s);
        click(*d, u"c.qb6"_s, Qt::ShiftModifier);
        QStringList duringChange;
        // Slots run in the order they were connected, so this one comes after those the tool
        // connected while it was built and sees the labels they have already reset.
        connect(d->lists(), &FolderBrowser::folderChanging, d.get(),
                [&] { duringChange = labels(*d); });
        d->lists()->enterFolder(path(u"bases/sub"_s));
        // The texts are reset while the old list of four is still in place, and the number of
        // listed files follows when the new folder has been read.
        QCOMPARE(duringChange,
                 (QStringList{u"Размер файла:"_s, u"0"_s, u"Байт"_s, u"0"_s, u"0 из 4"_s}));
        QCOMPARE(labels(*d),
                 (QStringList{u"Размер файла:"_s, u"0"_s, u"Байт"_s, u"0"_s, u"0 из 2"_s}));
        QCOMPARE(host().BaseSize, qint64(0));
    }

    // Totals are 64-bit: forty full bases hold 1200000 questions.
    void fortyFullBases()
    {
        const QByteArray full = emptyRecords(MaxQuest);
        // The two-digit number keeps the names in numeric order in the list, so a Shift click from
        // full00 to full39 covers exactly these forty.
        for (int i = 0; i < 40; ++i)
            QVERIFY(writeRawFile(inBases(u"full%1.qb4"_s.arg(i, 2, 10, QLatin1Char('0'))), full));
        const auto d = open();
        files(*d)->setFocus();
        QTest::keyClick(files(*d), Qt::Key_A, Qt::ControlModifier);
        // 40 * 30000 from the full bases and 17 from the small ones.
        QCOMPARE(d->Label2(1)->text(), u"1200017"_s);
        QCOMPARE(d->Label2(2)->text(), u"44 из 44"_s);
        QCOMPARE(d->questTotal(), qint64(1200017));
        QVERIFY(host().failures.isEmpty());

        click(*d, u"full00.qb4"_s);
        click(*d, u"full39.qb4"_s, Qt::ShiftModifier);
        QCOMPARE(d->Label2(1)->text(), u"1200000"_s);
        QCOMPARE(d->Label2(2)->text(), u"40 из 44"_s);
    }

    // A file the loader cannot read gives the loader's own message; its length
    // counts, its question count is what the store holds, and the pass goes on.
    void badFiles_data()
    {
        addBrokenFileRows({BrokenFile::Empty, BrokenFile::NotABase, BrokenFile::Fifo,
                           BrokenFile::Unreadable, BrokenFile::TooMany, BrokenFile::Undecodable,
                           BrokenFile::Vanished});
    }
    void badFiles()
    {
        QFETCH(BrokenFile, broken);
        // Root can read a file whatever its permissions, so the case would not fail as it should.
        if (broken == BrokenFile::Unreadable && geteuid() == 0)
            QSKIP("permissions do not hold for root");
        const QString bad = inBases(u"bad.qb2"_s);
        QVERIFY(writeBrokenFile(bad, broken));
        const bool vanished = broken == BrokenFile::Vanished;

        // The base being edited, with an unsaved change.
        host().BaseName = sampleBase(u"edited.qb0"_s, 4);
        host().BaseNF = u"edited.qb0"_s;
        host().LoadBase();
        // Made after loading, straight in the store, so this text exists nowhere on disk and
        // cannot come back by reading the file again.
        host().store().QuestText[2] = u"Изменённый вопрос"_s;
        host().EditBase = true;
        host().NumSelQuest = 2;
        const QStringList before = storeTexts(host().store());
        host().calls.clear();

        const auto d = open();
        // Taken before the file is removed further down; a vanished file adds nothing to the size.
        const qint64 length = vanished ? 0 : fileSize(bad);
        const qint64 others = fileSize(inBases(u"a.qb0"_s)) + fileSize(inBases(u"c.qb6"_s));
        click(*d, u"a.qb0"_s);
        click(*d, u"bad.qb2"_s, Qt::ControlModifier);
        // Removed only after the tool has listed and selected it, so the next pass meets a name
        // with no file behind it.
        if (vanished)
            QVERIFY(QFile::remove(bad));
        // What the loader alone says and counts for the file.
        FakeHost probe;
        // A separate host reads the same file in the same state, and its messages and count are
        // the measure for the tool. The test thus does not repeat the loader's texts.
        probe.BaseName = bad;
        probe.LoadBase();
        const QStringList expected = probe.failures;
        const int badCount = probe.store().count();
        // Makes sure there is a message to compare; an empty or foreign file may pass the loader
        // without one.
        if (broken != BrokenFile::Empty && broken != BrokenFile::NotABase)
            QVERIFY(!expected.isEmpty());
        // The click on the bad file has already reported it once. The last click counts all three
        // files again, and the messages of that pass alone are compared.
        host().failures.clear();
        click(*d, u"c.qb6"_s, Qt::ControlModifier);

        QCOMPARE(host().failures, expected);
        QCOMPARE(host().BaseSize, others + length);
        // 3 from a.qb0, what the loader kept of the bad file, and 7 from c.qb6.
        QCOMPARE(d->Label2(1)->text(), QString::number(3 + badCount + 7));
        QCOMPARE(d->Label2(2)->text(), u"3 из 5"_s);
        // The pass reached the file after the bad one, and the store holds that last file.
        QCOMPARE(host().store().count(), 7);

        d->close();
        QVERIFY(!d->isVisible());
        QCOMPARE(storeTexts(host().store()), before);
        QCOMPARE(host().BaseName, path(u"edited.qb0"_s));
        QCOMPARE(host().BaseNF, u"edited.qb0"_s);
        QVERIFY(host().EditBase);
        QCOMPARE(host().NumSelQuest, qint16(2));
        // The window is refreshed last, after the store and the fields are back.
        QCOMPARE(host().calls.mid(host().calls.size() - 2),
                 (QStringList{u"BaseInfo"_s, u"ReloadCombo"_s}));
    }

    // What is no base counts nothing and says why at once; closing puts the
    // base being edited back, its unsaved change included.
    void hostilePathsCountNothing_data() { addHostileRows(true); }
    void hostilePathsCountNothing()
    {
        HostileFolder hostile;
        QVERIFY(hostile.isValid());
        const auto [file, failure] = fetchHostileCase(hostile);
        host().BaseName = sampleBase(u"edited.qb0"_s, 4);
        host().BaseNF = u"edited.qb0"_s;
        host().LoadBase();
        host().store().QuestText[2] = u"Изменённый вопрос"_s;
        host().EditBase = true;
        const QStringList before = storeTexts(host().store());

        const auto d = open(hostile.path());
        click(*d, QFileInfo(file).fileName());
        // One click reports exactly once.
        QCOMPARE(host().failures.size(), 1);
        QVERIFY2(isFailureText(host().failures.first(), failure),
                 qPrintable(host().failures.first()));
        QCOMPARE(d->Label2(1)->text(), u"0"_s);
        // The number of listed files is cut off, as it depends on the hostile folder.
        QCOMPARE(d->Label2(2)->text().left(4), u"1 из"_s);
        // Not the length of the file beside a name that is no UTF-8.
        QCOMPARE(host().BaseSize, failure == FailNo::BadFileName ? 0 : QFileInfo(file).size());

        d->close();
        QVERIFY(!d->isVisible());
        QCOMPARE(storeTexts(host().store()), before);
        QCOMPARE(host().BaseName, path(u"edited.qb0"_s));
        QVERIFY(host().EditBase);
    }

    // Closing puts back the store, its flags and the fields, whatever was
    // counted; Escape does not close.
    void closingRestoresTheBase_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("a base open") << true;
        QTest::newRow("no base") << false;
    }
    void closingRestoresTheBase()
    {
        QFETCH(bool, open);
        if (open) {
            // A base without information: counting one with information must
            // not give it an information section when it is next saved.
            host().BaseName = bareBase(u"edited.qb0"_s, 6);
            host().BaseNF = u"edited.qb0"_s;
            host().LoadBase();
            // Set by hand so that counting a.qb0, which has information, visibly changes it and
            // the restore has something to undo.
            host().ZeroInfo = true;
            host().store().QuestVersions[3][1] = u"Новый ответ"_s;
            host().EditBase = true;
            host().NumSelQuest = 3;
            // The tool uses this same field for its running total, so the size of the edited base
            // has to come back as well.
            host().BaseSize = fileSize(host().BaseName);
        }
        const QStringList before = storeTexts(host().store());
        // A copy of the host's public fields from before the tool exists, as they are overwritten
        // during a pass.
        const PublicFields fields = host();
        host().calls.clear();

        // The fetched bool hides the member function, hence the explicit this.
        const auto d = this->open();
        files(*d)->setFocus();
        QTest::keyClick(files(*d), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(d->Label2(2)->text(), u"4 из 4"_s);
        // Shows that the pass did change the flag, and that d.QB3, a base without information read
        // last, did not set it again.
        QVERIFY(!host().ZeroInfo);
        QTest::keyClick(files(*d), Qt::Key_Escape);
        QVERIFY(d->isVisible());

        d->close();
        QVERIFY(!d->isVisible());
        QCOMPARE(storeTexts(host().store()), before);
        QCOMPARE(host().BaseName, fields.BaseName);
        QCOMPARE(host().BaseNF, fields.BaseNF);
        QCOMPARE(host().EditBase, fields.EditBase);
        QCOMPARE(host().NumSelQuest, fields.NumSelQuest);
        QCOMPARE(host().ZeroInfo, fields.ZeroInfo);
        QCOMPARE(host().BaseSize, fields.BaseSize);
        // Four loads for four files: closing puts the base back from memory. Loading it again
        // would add a fifth and lose the unsaved answer.
        QCOMPARE(loads().size(), 4);
        // BaseInfo is called only with a base open; the question list is refilled in both cases.
        QCOMPARE(host().calls.mid(host().calls.size() - (open ? 2 : 1)),
                 open ? (QStringList{u"BaseInfo"_s, u"ReloadCombo"_s})
                      : QStringList{u"ReloadCombo"_s});
    }

    // A close during a pass waits for the file being read, then the tool closes
    // with the base put back and reads no further file.
    void closeDuringAPassWaits()
    {
        host().BaseName = sampleBase(u"edited.qb0"_s, 2);
        host().LoadBase();
        const QStringList before = storeTexts(host().store());
        const auto d = open();
        host().calls.clear();
        bool countingWhenClosed = false;
        // A zero timer fires when events are next processed, which the pass does while it is
        // counting; the flag checked below proves that the close came at that moment.
        QTimer::singleShot(0, d.get(), [&] {
            countingWhenClosed = d->counting();
            d->close();
        });
        files(*d)->setFocus();
        QTest::keyClick(files(*d), Qt::Key_A, Qt::ControlModifier);
        QVERIFY(countingWhenClosed);
        QVERIFY(!d->isVisible());
        // The first of four files was finished and the other three were not started.
        QCOMPARE(loads().size(), 1);
        QCOMPARE(storeTexts(host().store()), before);
        QCOMPARE(host().BaseName, path(u"edited.qb0"_s));
    }

    // From the menu, over the real main window: counting leaves the question
    // list, the panel and the unsaved change as they were.
    void fromTheMainWindow()
    {
        // Brings its own settings and window, so the fake host of this test is not used.
        WindowEnv env;
        env.settings.set(keys::SavePath, u"1"_s);
        env.settings.set(keys::Path, bases());
        Form1& f = env.start();
        openBase(f, sampleBase(u"edited.qb0"_s, 9));
        // Index 4 is question 5, the one changed in the store on the next line. The text box is
        // not told of it and keeps the old text, which shownQuestion records.
        f.Combo1->setCurrentIndex(4);
        f.store().QuestText[5] = u"Правка без сохранения"_s;
        f.EditBase = true;
        const QString shownQuestion = f.txtQuestion->toPlainText();
        const QStringList before = storeTexts(f.store());
        env.dialogs.showReal(Dialog::Count);

        QStringList failures;
        QString countedTotal;
        // Set up before the menu action is triggered, since it works on the tool while the action
        // is still running. Messages are collected and checked afterwards, as a failed check in
        // here would leave only the lambda.
        whenDialog<Form6>(this, failures, [&](Form6& d) {
            d.lists()->File1->setFocus();
            QTest::keyClick(d.lists()->File1, Qt::Key_A, Qt::ControlModifier);
            countedTotal = d.Label2(1)->text();
            // Loading must have changed the question display by now; otherwise the checks after
            // closing would pass without anything having been restored.
            if (f.txtQuestion->toPlainText() == shownQuestion)
                failures << u"the loader did not clear the question display"_s;
            d.close();
        });
        f.mnuFileCalculate->trigger();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u"; "_s)));
        QCOMPARE(env.dialogs.count(Dialog::Count), 1);
        QCOMPARE(countedTotal, u"17"_s);
        QCOMPARE(storeTexts(f.store()), before);
        QVERIFY(f.EditBase);
        QCOMPARE(f.BaseName, path(u"edited.qb0"_s));
        QCOMPARE(f.Combo1->count(), 9);
        QCOMPARE(f.Combo1->currentIndex(), 4);
        // The display is filled again from the restored store, so it now shows the changed text
        // and not the one seen before the count.
        QCOMPARE(f.txtQuestion->toPlainText(), u"Правка без сохранения"_s);
        QCOMPARE(f.Marquee1->Caption(), u" edited.qb0 "_s);
        QCOMPARE(f.Marquee3->Caption(), u" 9 "_s);
        QVERIFY(env.messages.texts().isEmpty());
    }
};

// The class is declared in a source file, so the output of moc has to be included after it.
QBE_UI_TEST_MAIN(TestForm6)
#include "tst_form6.moc"
