// The recent-files list over a store of its own, without a window.

#include "base/AppInfo.h"
#include "settings/RecentFiles.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Lets the test table carry the enum: addColumn() and QFETCH pass values through Qt's metatype
// system.
Q_DECLARE_METATYPE(qb::RecentFiles::Added)

using namespace Qt::StringLiterals;
using qb::RecentFiles;

// Each test writes the list entries straight into the settings, lets RecentFiles work on them and
// reads the entries back, so what is checked is the stored state.
class TestRecentFiles : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test and every table row, so no row sees entries or flags
    // left by another.
    void init();

    void add_data();
    void add();
    void addWithTheListOff();
    void entriesEndAtTheFirstFreeOne_data();
    void entriesEndAtTheFirstFreeOne();
    void clear();

private:
    void store(const QStringList& files);
    QStringList stored() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir, so when the test object is destroyed the store goes before the
    // directory that holds its file.
    std::unique_ptr<qb::SettingsStore> m_store;
};

void TestRecentFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A failed check in init() makes Qt Test skip the test body, so nothing runs without a usable
    // directory.
    QVERIFY(m_dir->isValid());
    m_store = std::make_unique<qb::SettingsStore>(m_dir->filePath(u"settings.ini"_s));
}

void TestRecentFiles::store(const QStringList& files)
{
    // Entries are numbered from 1. Those past the end of files are not written, which leaves them
    // free because init() gave a new store.
    for (int i = 0; i < files.size(); ++i)
        qb::keys::write(*m_store, qb::keys::fileListEntry(i + 1), files[i]);
}

QStringList TestRecentFiles::stored() const
{
    QStringList out;
    // Reads all the entries, gaps included, so a test can see what lies behind a free one;
    // entries() would stop there.
    for (int i = 1; i <= RecentFiles::Size; ++i)
        out << qb::keys::read(*m_store, qb::keys::fileListEntry(i));
    return out;
}

void TestRecentFiles::add_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<RecentFiles::Added>("result");
    QTest::addColumn<QStringList>("after"); // all five entries

    using A = RecentFiles::Added;
    // The underscore is a null string and marks a free entry in the lists below.
    const QString a = u"/d/A.qb1"_s, b = u"/d/B.qb2"_s, c = u"/d/C.qb3"_s, d = u"/d/D.qb4"_s,
                  e = u"/d/E.qb5"_s, f = u"/d/F.qb6"_s, _;
    QTest::newRow("empty list") << QStringList{} << a << A::Moved << QStringList{a, _, _, _, _};
    // The file on top is reported as AlreadyFirst, and the list stays as it was.
    QTest::newRow("heads already")
        << QStringList{a, b} << a << A::AlreadyFirst << QStringList{a, b, _, _, _};
    QTest::newRow("File2 swaps with File1")
        << QStringList{a, b, c} << b << A::Moved << QStringList{b, a, c, _, _};
    // Only the entries above the file's old place shift: A and B move down one, C goes on top and
    // D stays fourth.
    QTest::newRow("File3 moves up")
        << QStringList{a, b, c, d} << c << A::Moved << QStringList{c, a, b, d, _};
    QTest::newRow("File4 moves up")
        << QStringList{a, b, c, d, e} << d << A::Moved << QStringList{d, a, b, c, e};
    // The list is full, but the entry pushed off the end is the file being opened, so nothing is
    // lost.
    QTest::newRow("File5 is shifted out and arrives on top")
        << QStringList{a, b, c, d, e} << e << A::Moved << QStringList{e, a, b, c, d};
    // The opened file is not in the list, so all the entries shift down and E, the last, falls
    // out.
    QTest::newRow("sixth file drops File5")
        << QStringList{a, b, c, d, e} << f << A::Moved << QStringList{f, a, b, c, d};
    // A new file does not fill the gap. The gap shifts like any entry, from second to third, and C
    // goes from third to fourth.
    QTest::newRow("free slot in the middle moves down too")
        << QStringList{a, _, c} << f << A::Moved << QStringList{f, a, _, c, _};
#ifdef Q_OS_WIN
    // The match ignores case, and the entry takes the spelling just opened, not the stored one.
    QTest::newRow("other case is the same file")
        << QStringList{u"C:\\A.qb1"_s, u"C:\\B.qb2"_s} << u"c:\\b.qb2"_s << A::Moved
        << QStringList{u"c:\\b.qb2"_s, u"C:\\A.qb1"_s, _, _, _};
#else
    // Paths that differ in case stay apart, so the opened one is added and the list grows to
    // three.
    QTest::newRow("other case is another file")
        << QStringList{u"/d/a.qb1"_s, b} << u"/d/B.QB2"_s << A::Moved
        << QStringList{u"/d/B.QB2"_s, u"/d/a.qb1"_s, b, _, _};
#endif
}

void TestRecentFiles::add()
{
    QFETCH(QStringList, before);
    QFETCH(QString, opened);
    QFETCH(RecentFiles::Added, result);
    QFETCH(QStringList, after);
    store(before);
    // A temporary object is enough, since the list lives in the settings store and not in
    // RecentFiles. No flag is written here, so a store without one counts as having the list on.
    QCOMPARE(RecentFiles(*m_store).add(opened), result);
    QCOMPARE(stored(), after);
}

void TestRecentFiles::addWithTheListOff()
{
    // Spelled out to five entries because stored() returns that many.
    const QStringList before{u"/d/A.qb1"_s, u"/d/B.qb1"_s, QString(), QString(), QString()};
    store(before);
    // The list is off not just for "0": "2" and "yes" turn it off as well. In each case add() must
    // return ListOff and write nothing to the entries.
    for (const QString& off : {u"0"_s, u"2"_s, u"yes"_s}) {
        qb::keys::write(*m_store, qb::keys::FileList, off);
        QCOMPARE(RecentFiles(*m_store).add(u"/d/C.qb1"_s), RecentFiles::Added::ListOff);
        QCOMPARE(stored(), before);
    }
}

void TestRecentFiles::entriesEndAtTheFirstFreeOne_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("entries");
    const QString a = u"/d/A.qb1"_s, b = u"/d/B.qb2"_s, _;
    QTest::newRow("none") << QStringList{} << QStringList{};
    QTest::newRow("two") << QStringList{a, b} << QStringList{a, b};
    // Nothing is listed although two files are stored, because the first entry is already free.
    QTest::newRow("free first") << QStringList{_, a, b} << QStringList{};
    QTest::newRow("free second") << QStringList{a, _, b} << QStringList{a};
    // The suffixes just make the five names differ.
    QTest::newRow("all five") << QStringList{a, b, a + u'3', a + u'4', a + u'5'}
                              << QStringList{a, b, a + u'3', a + u'4', a + u'5'};
}

void TestRecentFiles::entriesEndAtTheFirstFreeOne()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, entries);
    store(files);
    const RecentFiles recent(*m_store);
    QCOMPARE(recent.entries(), entries);
    // entry() reads one place directly and does not stop at a gap: in the "free first" row
    // entry(2) still gives A.
    for (int i = 0; i < files.size(); ++i)
        QCOMPARE(recent.entry(i + 1), files[i]);
}

void TestRecentFiles::clear()
{
    store({u"/d/A.qb1"_s, u"/d/B.qb2"_s, u"/d/C.qb3"_s, u"/d/D.qb4"_s, u"/d/E.qb5"_s});
    qb::keys::write(*m_store, qb::keys::FileList, u"0"_s); // clearing asks no flag
    RecentFiles(*m_store).clear();
    // The expected list is one empty text for each of the Size entries.
    QCOMPARE(stored(), QStringList(RecentFiles::Size, QString()));
    QCOMPARE(RecentFiles(*m_store).entries(), QStringList());
    // Emptied, not missing: each entry holds the empty text, whatever default a reader passes.
    for (int i = 1; i <= RecentFiles::Size; ++i) {
        const qb::keys::Key k = qb::keys::fileListEntry(i);
        // Goes past keys::read() to pass a default of its own: if clear() had removed the key,
        // "missing" would come back instead of the empty text.
        QCOMPARE(m_store->GetSetting(qb::appTitle(), QString::fromUtf16(k.section),
                                     QString::fromUtf16(k.name), u"missing"_s),
                 QString());
    }
}

// Needs no GUI application, and the moc file included after it serves the Q_OBJECT class defined
// above.
QTEST_GUILESS_MAIN(TestRecentFiles)
#include "tst_recentfiles.moc"
