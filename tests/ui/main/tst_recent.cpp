// Recent-files list: AddFile, the menu entries and the recent-file command.

#include "HostilePaths.h"
#include "UiTestSupport.h"
#include "ui/main/RecentMenu.h"

#include "widgets/Marquee.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextEdit>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::test;

namespace {

// Returns the captions of the visible entries in menu order. Hidden entries are skipped, so a
// position in the result is not the entry's number: with entry 2 hidden, entry 3 comes back at
// index 1. The number has to be read from the caption itself.
QStringList shownEntries(ui::Form1& f)
{
    QStringList out;
    for (int i = 1; i <= 5; ++i) {
        QAction* a = f.recentMenu().entry(i);
        if (a->isVisible())
            out << a->text();
    }
    return out;
}

// The settings hand back the list with its free slots as empty strings, so an expected list is
// filled up to five before the comparison. Two paths gain three empty strings; a list of five or
// more is returned unchanged.
QStringList padded(QStringList list)
{
    while (list.size() < 5)
        list << QString();
    return list;
}

} // namespace

// QObject has to stay the first base class, as moc requires it for a class with Q_OBJECT.
class TestRecent : public QObject, FixtureFolder
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order declared here and pairs a slot with its rows by
    // name: addFile_data() fills the table that addFile() is then run over, once per row. Renaming
    // one without the other breaks the pair.
    void addFile_data();
    void addFile();
    void addFileHeadDoesNotRefreshMenu();
    void addFileListOff_data();
    void addFileListOff();
    void menuEntries_data();
    void menuEntries();
    void menuKeepsEntriesAfterAFreeOne();

    void openEntry();
    void openEntryWithAmpersand();
    void openOutcomes_data();
    void openOutcomes();
    void openDecodeFailureKeepsEarlierQuestions();
    void hostileEntryKeepsTheBase_data();
    void hostileEntryKeepsTheBase();

    void unstorableListIsToldOnceAndKept();
    void storeFailureWaitsForAnOpenBox();
};

// ---------------------------------------------------------------------------
// AddFile

void TestRecent::addFile_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QStringList>("after");
    const QString A = u"/d/A.qb1"_s, B = u"/d/B.qb2"_s, C = u"/d/C.qb3"_s, D = u"/d/D.qb4"_s,
                  E = u"/d/E.qb5"_s, F = u"/d/F.qb6"_s;
    QTest::newRow("first file") << QStringList{} << A << QStringList{A};
    QTest::newRow("heads already") << QStringList{A, B, C} << A << QStringList{A, B, C};
    QTest::newRow("File2 moves up") << QStringList{A, B, C} << B << QStringList{B, A, C};
    QTest::newRow("File3 moves up") << QStringList{A, B, C, D} << C << QStringList{C, A, B, D};
    QTest::newRow("File4 moves up")
        << QStringList{A, B, C, D, E} << D << QStringList{D, A, B, C, E};
    // The opened file already sits in the last slot. Its old place is filled by D, so the four
    // other files keep their order and E is not listed twice.
    QTest::newRow("File5 is pushed out and arrives on top")
        << QStringList{A, B, C, D, E} << E << QStringList{E, A, B, C, D};
    QTest::newRow("sixth file drops File5")
        << QStringList{A, B, C, D, E} << F << QStringList{F, A, B, C, D};
    // Letter case counts exactly where the file system tells it apart.
    const QString cA = u"C:\\A.qb1"_s, cB = u"C:\\B.qb2"_s, cC = u"C:\\C.qb3"_s,
                  lowB = u"c:\\b.qb2"_s, lowA = u"c:\\a.qb1"_s;
#ifdef Q_OS_WIN
    QTest::newRow("other case matches File2")
        << QStringList{cA, cB, cC} << lowB << QStringList{lowB, cA, cC};
    // A match at the head leaves the list untouched, so File1 keeps its stored spelling. In the
    // row above, the file that moves up takes the spelling it was opened with.
    QTest::newRow("other case heads already") << QStringList{cA, cB} << lowA << QStringList{cA, cB};
#else
    // Here the two spellings are different files, so nothing is removed and the list grows from
    // three entries to four.
    QTest::newRow("other case is another file")
        << QStringList{cA, cB, cC} << lowB << QStringList{lowB, cA, cB, cC};
    QTest::newRow("other case of File1 is another file")
        << QStringList{cA, cB} << lowA << QStringList{lowA, cA, cB};
#endif
}

void TestRecent::addFile()
{
    QFETCH(QStringList, before);
    QFETCH(QString, opened);
    QFETCH(QStringList, after);
    WindowEnv env;
    // The list is stored before the window starts, so that both the menu and AddFile begin from
    // the row's list.
    env.settings.setFileList(before);
    ui::Form1& f = env.start();
    // AddFile takes the path from BaseName. Setting it directly tests the list alone, without
    // loading a base, so the paths need not exist.
    f.BaseName = opened;
    f.AddFile();
    QCOMPARE(env.settings.fileList(), padded(after));
    QStringList captions;
    // The captions are built from the unpadded list: a row with three files expects exactly three
    // visible entries, the first being "&1 /d/A.qb1". A free slot shown as an empty entry would
    // fail the comparison.
    for (int i = 0; i < after.size(); ++i)
        captions << u'&' + QString::number(i + 1) + u' ' + after[i];
    QCOMPARE(shownEntries(f), captions);
    QVERIFY(f.recentMenu().separator()->isVisible());
    QCOMPARE(env.messages.count(), 0);
}

// When the opened file already heads the list, AddFile leaves the menu alone. The stored second
// entry is changed after the start to make this visible: a refresh would show changed.qb1, but the
// menu still shows B.qb1.
void TestRecent::addFileHeadDoesNotRefreshMenu()
{
    WindowEnv env;
    env.settings.setFileList({u"/d/A.qb1"_s, u"/d/B.qb1"_s});
    ui::Form1& f = env.start();
    env.settings.setFileList({u"/d/A.qb1"_s, u"/d/changed.qb1"_s}); // behind the menu's back
    f.BaseName = u"/d/A.qb1"_s;
    f.AddFile();
    QCOMPARE(shownEntries(f), (QStringList{u"&1 /d/A.qb1"_s, u"&2 /d/B.qb1"_s}));
}

void TestRecent::addFileListOff_data()
{
    QTest::addColumn<QString>("flag");
    // Not only "0" turns the list off: another number and a text that is no number have the same
    // effect.
    QTest::newRow("0") << u"0"_s;
    QTest::newRow("2") << u"2"_s;
    QTest::newRow("abc") << u"abc"_s;
}

void TestRecent::addFileListOff()
{
    QFETCH(QString, flag);
    WindowEnv env;
    env.settings.set(keys::FileList, flag);
    env.settings.setFileList({u"/d/A.qb1"_s});
    ui::Form1& f = env.start();
    // B is stored only after the menu was built with A alone. Its appearance as entry 2 therefore
    // proves that AddFile refreshed the menu, although it did not add new.qb1 to the list.
    env.settings.setFileList({u"/d/A.qb1"_s, u"/d/B.qb1"_s});
    f.BaseName = u"/d/new.qb1"_s;
    f.AddFile();
    // The stored list stays; the menu shows it as stored.
    QCOMPARE(env.settings.fileList(), padded({u"/d/A.qb1"_s, u"/d/B.qb1"_s}));
    QCOMPARE(shownEntries(f), (QStringList{u"&1 /d/A.qb1"_s, u"&2 /d/B.qb1"_s}));
}

// ---------------------------------------------------------------------------
// Menu entries

void TestRecent::menuEntries_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("paths"); // what each shown entry opens
    QTest::newRow("empty store") << QStringList{} << QStringList{} << QStringList{};
    // The first empty slot ends the list, so B in slot 2 is not shown although it is stored.
    QTest::newRow("empty File1 hides the rest")
        << QStringList{QString(), u"/d/B.qb1"_s} << QStringList{} << QStringList{};
    QTest::newRow("two") << QStringList{u"/d/A.qb1"_s, u"/d/Б.qb2"_s}
                         << QStringList{u"&1 /d/A.qb1"_s, u"&2 /d/Б.qb2"_s}
                         << QStringList{u"/d/A.qb1"_s, u"/d/Б.qb2"_s};
    QTest::newRow("five") << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}
                          << QStringList{u"&1 1"_s, u"&2 2"_s, u"&3 3"_s, u"&4 4"_s, u"&5 5"_s}
                          << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s};
    // In an action's text a single ampersand marks the shortcut key and a doubled one is drawn as
    // one character. The path's own ampersand is therefore doubled in the caption, while the path
    // kept for opening stays as it is.
    QTest::newRow("ampersand shown as itself")
        << QStringList{u"/d/R&D.qb1"_s} << QStringList{u"&1 /d/R&&D.qb1"_s}
        << QStringList{u"/d/R&D.qb1"_s};
}

void TestRecent::menuEntries()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, paths);
    WindowEnv env;
    env.settings.setFileList(stored);
    ui::Form1& f = env.start();
    QCOMPARE(shownEntries(f), shown);
    QCOMPARE(f.recentMenu().separator()->isVisible(), !shown.isEmpty());
    // Entries are numbered from 1 and paths from 0. No row shows an entry after a hidden one, so
    // entry i + 1 belongs to paths[i].
    for (int i = 0; i < paths.size(); ++i)
        QCOMPARE(f.recentMenu().entry(i + 1)->data().toString(), paths[i]);
}

void TestRecent::menuKeepsEntriesAfterAFreeOne()
{
    WindowEnv env;
    env.settings.setFileList({u"/d/A.qb1"_s, u"/d/B.qb1"_s, u"/d/C.qb1"_s});
    ui::Form1& f = env.start();
    // The list is refreshed with File2 emptied (e.g. by hand): entry 3 keeps what
    // it showed, as the menu stops at the first free entry.
    env.settings.setFileList({u"/d/A.qb1"_s, QString(), u"/d/other.qb1"_s});
    f.BaseName = u"/d/A.qb1"_s;
    env.settings.set(keys::FileList, u"0"_s); // AddFile then only refreshes
    f.AddFile();
    // The refresh sets entry 1, hides entry 2 and stops there. Entry 3 stays visible with C from
    // the start, not with the other.qb1 that is now stored.
    QCOMPARE(shownEntries(f), (QStringList{u"&1 /d/A.qb1"_s, u"&3 /d/C.qb1"_s}));
}

// ---------------------------------------------------------------------------
// The recent-file command

void TestRecent::openEntry()
{
    // The two bases differ in their number of questions, so the count of 2 checked below tells
    // that the second one was loaded.
    const QString first = bareBase(u"первая.qb1"_s, 4);
    const QString second = bareBase(u"вторая.qb2"_s, 2);
    WindowEnv env;
    env.settings.setFileList({first, second});
    ui::Form1& f = env.start();
    f.SaveBase = false; // no unsaved changes: no question
    f.mnuFileFile_Click(2);

    QCOMPARE(env.messages.count(), 0);
    QCOMPARE(f.BaseName, second);
    QCOMPARE(f.BaseNF, u"вторая.qb2"_s);
    // Loading resets both flags: there is no edit pending, and SaveBase is true again although it
    // was set to false before the command.
    QVERIFY(!f.EditBase);
    QVERIFY(f.SaveBase);
    QVERIFY(f.infoOk());
    QCOMPARE(f.Combo1->count(), 2);
    QCOMPARE(f.Combo1->currentText(), u"Вопрос №1"_s);
    QCOMPARE(f.txtQuestion->toPlainText(), u"Вопрос номер 1"_s);
    QCOMPARE(f.Marquee1->Caption(), u" вторая.qb2 "_s);
    QCOMPARE(f.Marquee3->Caption(), u" 2 "_s);
    // The opened file moves from slot 2 to the head, in the stored list and in the menu alike.
    QCOMPARE(env.settings.fileList(), padded({second, first}));
    QCOMPARE(shownEntries(f), (QStringList{u"&1 "_s + second, u"&2 "_s + first}));
}

// The caption holds "R&&D.qb1" but the file is called "R&D.qb1". Opening succeeds only if the path
// comes from the entry's data and not from its caption.
void TestRecent::openEntryWithAmpersand()
{
    const QString p = bareBase(u"R&D.qb1"_s, 1);
    WindowEnv env;
    env.settings.setFileList({p});
    ui::Form1& f = env.start();
    f.recentMenu().entry(1)->trigger(); // through the menu entry itself
    QCOMPARE(env.messages.count(), 0);
    QCOMPARE(f.BaseName, p);
    QCOMPARE(f.BaseNF, u"R&D.qb1"_s);
    QCOMPARE(f.Combo1->count(), 1);
}

void TestRecent::openOutcomes_data()
{
    // "missing", "empty" (no encoded text), "cut" (a line too long after one record)
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("decodedBefore"); // a text decoded well before the command
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("opens");
    const QString notFound = u"Файл не найден (№53)."_s;
    // Whether a file stays open depends on its own load alone, not on what an
    // earlier load left in the decoder: a missing file is reported once, an
    // empty base opens, and a file read only in part never stays bound to its
    // name.
    QTest::newRow("missing, nothing decoded yet")
        << u"missing"_s << false << QStringList{notFound} << false;
    QTest::newRow("missing, last decode good")
        << u"missing"_s << true << QStringList{notFound} << false;
    QTest::newRow("no encoded text, nothing decoded yet")
        << u"empty"_s << false << QStringList{} << true;
    QTest::newRow("no encoded text, last decode good")
        << u"empty"_s << true << QStringList{} << true;
    const QString overflow = u"Переполнение (№6)."_s;
    QTest::newRow("cut short by a long line, last decode good")
        << u"cut"_s << true << QStringList{overflow} << false;
}

void TestRecent::openOutcomes()
{
    QFETCH(QString, file);
    QFETCH(bool, decodedBefore);
    QFETCH(QStringList, messages);
    QFETCH(bool, opens);
    const QString good = bareBase(u"good.qb1"_s, 3);
    QString target;
    if (file == u"missing"_s) {
        target = path(u"gone.qb1"_s);
        // The folder is shared by the tests, so a file of this name is removed first to make sure
        // that it is missing.
        QFile::remove(target);
    } else if (file == u"cut"_s) {
        target = path(u"cut.qb1"_s);
        QByteArray bytes = readFileBytes(bareBase(u"cut.qb1"_s, 1));
        // A line of 40000 characters is put in front of the section's end, so the one record is
        // read before the reader meets the line it cannot take.
        bytes.replace("End Section", QByteArray(QByteArray(40000, 'x') + "\r\nEnd Section"));
        QVERIFY(writeRawFile(target, bytes));
    } else {
        target = bareBase(u"empty.qb1"_s, 0);
    }

    WindowEnv env;
    // The target is entry 1 and the good base entry 2. Opening the good base first swaps them,
    // which is why the command below asks for entry 2 in that case.
    env.settings.setFileList({target, good});
    ui::Form1& f = env.start();
    if (decodedBefore) {
        f.mnuFileFile_Click(2); // opens good, which then heads the list
        QVERIFY(f.DecodeOk());
        QCOMPARE(f.Combo1->count(), 3);
        QCOMPARE(env.settings.fileList(), padded({good, target}));
    }
    env.messages.clear();
    // Taken after the good base was opened, so that a failed open is compared with the reordered
    // list and not with the one stored at the start.
    const QStringList listBefore = env.settings.fileList();

    f.mnuFileFile_Click(decodedBefore ? 2 : 1);
    QCOMPARE(env.messages.texts(), messages);
    for (const auto& r : env.messages.requests) {
        QCOMPARE(r.buttons, ui::Buttons::Ok);
        QCOMPARE(r.icon, ui::Icon::Critical);
    }
    // This holds for failures too: the three questions of the good base are gone after a missing
    // file was chosen. The form does not fall back to the earlier base.
    QCOMPARE(f.Combo1->count(), 0);
    QVERIFY(f.txtQuestion->toPlainText().isEmpty());
    // A read failure leaves the record before it unflagged: counted, not listed.
    QCOMPARE(f.store().count(), file == u"cut"_s ? 1 : 0);
    QVERIFY(f.SaveBase);
    if (opens) {
        QCOMPARE(f.BaseName, target);
        QCOMPARE(f.Marquee1->Caption(), u" empty.qb1 "_s);
        QCOMPARE(env.settings.fileList(), padded({target, good}));
    } else {
        // After a failure neither the earlier name nor the failed one remains, so a later save
        // cannot silently go to either file.
        QVERIFY(f.BaseName.isEmpty());
        QVERIFY(f.BaseNF.isEmpty());
        QVERIFY(f.Marquee1->Caption().isEmpty());
        QCOMPARE(env.settings.fileList(), listBefore); // the entry stays where it was
    }
}

// An entry that is no base is refused at once and the base being edited stays
// open, its unsaved change and all, whatever the answer to the save question.
void TestRecent::hostileEntryKeepsTheBase_data()
{
    addHostileRows();
}

void TestRecent::hostileEntryKeepsTheBase()
{
    HostileFolder hostile;
    QVERIFY(hostile.isValid());
    const auto [entry, failure] = fetchHostileCase(hostile);
    const QString edited = sampleBase(u"edited.qb1"_s, 3);
    WindowEnv env;
    env.settings.set(keys::LoadLastFile, u"0"_s);
    env.settings.setFileList({entry, edited});
    ui::Form1& f = env.start();
    openBase(f, edited);
    // The change is made in memory only. Finding it again after the command proves that the store
    // was neither cleared nor reloaded from the file.
    f.store().QuestText[2] = u"изменён"_s;
    f.EditBase = true;
    const QStringList listBefore = env.settings.fileList();
    env.messages.clear();
    // The answer is queued before the command, because the question is asked while the call runs.
    // No gives up the changes, so it is the answer under which the edited text would most easily
    // be lost.
    env.messages.answerNext(ui::Answer::No);

    f.mnuFileFile_Click(1);
    // The save question comes first and the refusal second; the checks below rely on this order.
    QCOMPARE(env.messages.count(), 2);
    QCOMPARE(env.messages.texts().first(), u"Сохранить изменения ?"_s);
    QVERIFY2(isFailureText(env.messages.texts().last(), failure),
             qPrintable(env.messages.texts().last()));
    QCOMPARE(f.BaseName, edited);
    QCOMPARE(f.BaseNF, u"edited.qb1"_s);
    QVERIFY(f.EditBase);
    QCOMPARE(f.store().QuestText[2], u"изменён"_s);
    QCOMPARE(f.store().count(), 3);
    QCOMPARE(f.Combo1->count(), 3);
    QCOMPARE(env.settings.fileList(), listBefore);
}

// Unlike a base cut short while it is read, one that fails while it is decoded still lists the
// questions before the failure. The name is cleared in both cases, so the partial content is not
// bound to the file it came from.
void TestRecent::openDecodeFailureKeepsEarlierQuestions()
{
    const QString broken = path(u"broken.qb1"_s);
    QVERIFY(writeRawFile(broken, secondQuestionUndecodable()));
    WindowEnv env;
    env.settings.setFileList({broken});
    ui::Form1& f = env.start();
    f.mnuFileFile_Click(1);
    QCOMPARE(env.messages.texts(), QStringList{u"Переполнение (№6)."_s});
    QVERIFY(f.BaseName.isEmpty());
    QVERIFY(f.Marquee1->Caption().isEmpty());
    QCOMPARE(f.Combo1->count(), 1); // the question read before the failure
    QCOMPARE(env.settings.fileList(), padded({broken}));
}

// ---------------------------------------------------------------------------
// A store that cannot be read or written

void TestRecent::unstorableListIsToldOnceAndKept()
{
    const QString first = bareBase(u"a.qb1"_s, 1);
    const QString second = bareBase(u"b.qb1"_s, 1);
    WindowEnv env;
    // A FIFO as the store: a read would block the start for ever.
    QVERIFY(::mkfifo(QFile::encodeName(env.settings.iniPath()).constData(), 0600) == 0);
    ui::Form1& f = env.start();
    QCOMPARE(env.messages.count(), 1);
    QVERIFY(env.messages.texts()[0].contains(env.settings.iniPath()));
    QVERIFY(shownEntries(f).isEmpty());

    // The list goes on in memory; no second box for the same run.
    f.openFile(first);
    f.openFile(second);
    QCOMPARE(shownEntries(f), (QStringList{u"&1 "_s + second, u"&2 "_s + first}));
    f.close();
    QCOMPARE(env.messages.count(), 1);
    // The FIFO must not have been replaced by an ordinary file, neither by the opens nor on
    // closing.
    QVERIFY(!QFileInfo(env.settings.iniPath()).isFile());
}

void TestRecent::storeFailureWaitsForAnOpenBox()
{
    WindowEnv env;
    ui::Form1& f = env.start();
    QCOMPARE(env.messages.count(), 0);
    // The store's file turns into a FIFO while the program runs.
    QFile::remove(env.settings.iniPath());
    // The settings file had to be removed first, as mkfifo does not replace an existing file.
    QVERIFY(::mkfifo(QFile::encodeName(env.settings.iniPath()).constData(), 0600) == 0);

    // The store fails while the loader's box waits for the user: its own box
    // comes only once that one is answered.
    bool failedUnderTheBox = false;
    // Called while a box is being shown, with that box already counted. The store's own box gets
    // here as well, and the early return keeps it from writing the setting a second time.
    env.messages.onMessage = [&](const ui::MessageRequest&) {
        if (env.messages.count() > 1)
            return;
        env.settings.set(keys::Interval, u"5"_s);
        // True only if the write has already failed while the loader's box is still the only one,
        // so the failure is known but not yet reported.
        failedUnderTheBox = env.settings.store().failed() && env.messages.count() == 1;
    };
    f.openFile(path(u"missing.qb0"_s));
    QVERIFY(failedUnderTheBox);
    // The second box is not shown within openFile. It needs the event loop, which QTRY_COMPARE
    // keeps running until the count reaches 2 or its time runs out.
    QCOMPARE(env.messages.count(), 1);
    QTRY_COMPARE(env.messages.count(), 2);
    QVERIFY(env.messages.texts()[1].contains(env.settings.iniPath()));
    // The value that could not be written is still held in memory and read from there.
    QCOMPARE(env.settings.get(keys::Interval), u"5"_s);
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included here,
// after the full class definition, or the test will not link.
QBE_UI_TEST_MAIN(TestRecent)
#include "tst_recent.moc"
