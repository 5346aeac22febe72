// The bases of a folder read beside the open one: what is read and left out,
// the repeat keys across them, and following the folder while other programs
// change it.

#include "check/CheckFixtures.h"
#include "check/Collection.h"
#include "check/FoldedQuestions.h"

#include "HostilePaths.h"
#include "RefusedThreads.h"

#include "base/BaseFile.h"
#include "base/RecordingSink.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::check;
using namespace qb::test;

namespace {

// Writes a real base through the codec and the writer, so the collection reads what a save
// produces. A failure ends the whole program with qFatal: a test going on without its file would
// fail later for a misleading reason.
void writeBase(const QString& path, const QList<Question>& questions)
{
    auto store = makeStore(questions);
    BaseFields fields;
    fields.BaseName = path;
    fields.ZeroInfo = true;
    RecordingSink sink;
    TextCodec codec(sink);
    BaseFile file(*store, fields, codec, sink);
    if (const auto failure = file.WriteBase())
        qFatal("write %s: %s", qPrintable(path), qPrintable(failure->text()));
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("write %s", qPrintable(path));
}

// Unreadable bases are in this list too, since it goes by what the collection holds, not by what
// could be read.
QStringList names(const Collection& c)
{
    QStringList out;
    for (const auto& base : c.bases())
        out << base->name;
    return out;
}

// "name:1,2; name:5" of the bases holding `text`.
QString repeats(const Collection& c, const QString& text)
{
    // The text is folded here, so callers may pass it as typed. An empty string means that no base
    // holds it.
    QStringList out;
    for (const auto& [base, numbers] : c.repeatsOf(foldText(text))) {
        QStringList n;
        for (int number : numbers)
            n << QString::number(number);
        out << base->name + u':' + n.join(u',');
    }
    return out.join(u"; "_s);
}

// qWaitFor runs the event loop while it waits, so signals and queued results get through; sleeping
// would hold them up. It gives false after ten seconds.
bool waitSettled(Collection& c)
{
    return QTest::qWaitFor([&] { return c.settled(); }, 10000);
}

// Its first record does not decode: nothing of it can be read.
const QByteArray Unreadable("Section Questions\r\n    \x01\xC8\xC8\r\nEnd Section\r\n");

// The three texts fold to different keys, so a repeat in a test can come only from a file that was
// given that text.
const QString Paris = u"Столица Франции?"_s;
const QString Tolstoy = u"Кто написал «Войну и мир»?"_s;
const QString Magadan = u"В каком году основан Магадан?"_s;

} // namespace

// Each test makes its own temporary folder and its own Collection, so the order of the tests does
// not matter and no watched folder is shared.
class TestCollection : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryOtherBaseOfTheFolder();
    void refusesWhatNamesNoBase_data();
    void refusesWhatNamesNoBase();
    void followsChangesOnDisk();
    void theOpenBaseMovesBetweenMemoryAndDisk();
    void anotherFolderDropsTheReadsOfTheFirst();
    void readsWithoutThreads();
};

void TestCollection::readsEveryOtherBaseOfTheFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir d(dir.path());
    writeBase(d.filePath(u"a.qb1"_s), {q(Paris), q(Tolstoy)});
    writeBase(d.filePath(u"b.qb3"_s), {q(Magadan), q(u"  столица ФРАНЦИИ"_s), q(Paris)});
    writeBase(d.filePath(u"open.qb2"_s), {q(Paris)});
    // The content is a proper base; it is the ending of the name that keeps this file out of the
    // collection.
    writeBase(d.filePath(u"notes.txt"_s), {q(Paris)});
    writeBytes(d.filePath(u"broken.qb4"_s), Unreadable);

    Collection c;
    // The spy has to exist before follow(), or a signal sent early would be missed. One signal is
    // expected for the whole folder, not one per file read.
    QSignalSpy settled(&c, &Collection::becameSettled);
    c.follow(dir.path(), d.filePath(u"open.qb2"_s));
    QVERIFY(waitSettled(c));
    QCOMPARE(settled.size(), 1);
    // The open base is left out, as its path was given to follow(). The broken one stays in the
    // list, so that it can be shown with its failure text.
    QCOMPARE(names(c), (QStringList{u"a.qb1"_s, u"b.qb3"_s, u"broken.qb4"_s}));
    QCOMPARE(c.unreadable(), QStringList{u"broken.qb4"_s});
    QVERIFY(!c.base(d.filePath(u"broken.qb4"_s))->failure.isEmpty());

    // In b.qb3 questions 2 and 3 fold to the same key, so both numbers are given under one base
    // name.
    QCOMPARE(repeats(c, u"столица франции"_s), u"a.qb1:1; b.qb3:2,3"_s);
    QCOMPARE(repeats(c, Magadan), u"b.qb3:1"_s);
    QCOMPARE(repeats(c, u"Столица Германии?"_s), QString());
    QCOMPARE(repeats(c, u" ?! "_s), QString()); // nothing left once folded

    const CollectionBase* b = c.base(d.filePath(u"b.qb3"_s));
    QVERIFY(b);
    // There are three questions, and question() counts from 1: number 3 is the last and number 4
    // gives null. raw[0] is the question text and raw[1] the first answer.
    QCOMPARE(b->questions.size(), std::size_t(3));
    QCOMPARE(b->question(1)->raw[0], Magadan);
    QCOMPARE(b->question(1)->raw[1], u"верно 0"_s);
    QVERIFY(b->question(1)->contains(foldNeedle(u"магадан"_s), true));
    // The folded text here has a space at both ends, unlike the result of foldText(). Thanks to
    // these, a needle with a space at its edge can match at the start or end of a text.
    QCOMPARE(b->question(2)->foldedText(), u" столица франции "_s);
    QVERIFY(!b->question(4));
}

void TestCollection::refusesWhatNamesNoBase_data()
{
    addHostileRows(true);
}

void TestCollection::refusesWhatNamesNoBase()
{
    HostileFolder dir;
    QVERIFY(dir.isValid());
    const HostileCase hostile = fetchHostileCase(dir);
    // A readable base lies beside the refused path, to show that one refusal does not stop the
    // rest of the folder from being read.
    writeBase(QDir(dir.path()).filePath(u"good.qb1"_s), {q(Paris)});

    Collection c;
    c.follow(dir.path(), QString());
    QVERIFY(waitSettled(c));
    QCOMPARE(repeats(c, Paris), u"good.qb1:1"_s);
    // The refused path still has its entry, marked unreadable and carrying the reason, instead of
    // silently being absent.
    const CollectionBase* refused = c.base(hostile.path);
    QVERIFY(refused);
    QVERIFY(refused->unreadable);
    QVERIFY2(isFailureText(refused->failure, hostile.failure), qPrintable(refused->failure));
}

void TestCollection::followsChangesOnDisk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir d(dir.path());
    writeBase(d.filePath(u"a.qb1"_s), {q(Paris)});
    writeBase(d.filePath(u"b.qb2"_s), {q(Tolstoy)});
    writeBase(d.filePath(u"c.qb3"_s), {q(Magadan)});

    Collection c;
    c.follow(dir.path(), QString());
    QVERIFY(waitSettled(c));
    QCOMPARE(names(c), (QStringList{u"a.qb1"_s, u"b.qb2"_s, u"c.qb3"_s}));

    // Saved by another program (a new file renamed over the old), changed in
    // place, added and removed: each is seen without a look asked for.
    writeBase(d.filePath(u"a.qb1"_s), {q(Tolstoy), q(Paris)});
    // The new file is a.qb1 with Tolstoy as question 1 and Paris as 2. The macro keeps running the
    // event loop until the change has been noticed and read; follow() is not called again.
    QTRY_COMPARE_WITH_TIMEOUT(repeats(c, Tolstoy), u"a.qb1:1; b.qb2:1"_s, 10000);
    QCOMPARE(repeats(c, Paris), u"a.qb1:2"_s);

    {
        // The inner block closes the file before the wait begins, so the bytes are written out by
        // then. Truncating keeps the same file, unlike a save that renames a new one into place.
        QFile f(d.filePath(u"c.qb3"_s));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(f.write(Unreadable) > 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(c.unreadable(), QStringList{u"c.qb3"_s}, 10000);
    // Once the file no longer reads, its former questions must not go on counting as repeats.
    QCOMPARE(repeats(c, Magadan), QString());

    writeBase(d.filePath(u"d.qb0"_s), {q(Magadan)});
    QVERIFY(QFile::remove(d.filePath(u"b.qb2"_s)));
    QTRY_COMPARE_WITH_TIMEOUT(names(c), (QStringList{u"a.qb1"_s, u"c.qb3"_s, u"d.qb0"_s}), 10000);
    // The names are waited for first and the reads after them, so the keys below are not looked up
    // before d.qb0 has been read.
    QVERIFY(waitSettled(c));
    QCOMPARE(repeats(c, Magadan), u"d.qb0:1"_s);
    QCOMPARE(repeats(c, Tolstoy), u"a.qb1:1"_s);
}

void TestCollection::theOpenBaseMovesBetweenMemoryAndDisk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir d(dir.path());
    writeBase(d.filePath(u"a.qb1"_s), {q(Paris)});
    writeBase(d.filePath(u"b.qb2"_s), {q(Paris)});

    Collection c;
    // The second path names the base being edited. It is left out here, or its own questions would
    // be reported as repeats of themselves.
    c.follow(dir.path(), d.filePath(u"a.qb1"_s));
    QVERIFY(waitSettled(c));
    QCOMPARE(repeats(c, Paris), u"b.qb2:1"_s);
    // Another base of the folder opened: the first is read from disk now.
    c.follow(dir.path(), d.filePath(u"b.qb2"_s));
    QVERIFY(waitSettled(c));
    QCOMPARE(repeats(c, Paris), u"a.qb1:1"_s);
    // A new base, not saved yet: every file of the folder counts.
    c.follow(dir.path(), QString());
    QVERIFY(waitSettled(c));
    QCOMPARE(repeats(c, Paris), u"a.qb1:1; b.qb2:1"_s);
}

void TestCollection::anotherFolderDropsTheReadsOfTheFirst()
{
    QTemporaryDir first, second;
    QVERIFY(first.isValid() && second.isValid());
    // Twenty files make it likely that reads are still under way when the folder changes.
    for (int i = 0; i < 20; ++i)
        writeBase(QDir(first.path()).filePath(u"f%1.qb1"_s.arg(i)), {q(Paris)});
    writeBase(QDir(second.path()).filePath(u"s.qb1"_s), {q(Tolstoy)});

    Collection c;
    c.follow(first.path(), QString());
    // At once, while the first folder's files are still being read.
    c.follow(second.path(), QString());
    QVERIFY(waitSettled(c));
    QTest::qWait(200); // what was still on its way from the first folder arrives
    QCOMPARE(names(c), QStringList{u"s.qb1"_s});
    QCOMPARE(repeats(c, Paris), QString());

    // An empty folder path follows nothing: the collection is settled at once, without a turn of
    // the event loop, and holds no bases.
    c.follow(QString(), QString());
    QVERIFY(c.settled());
    QVERIFY(c.bases().empty());
}

// A system that gives no thread: every base is still read, on the caller's.
void TestCollection::readsWithoutThreads()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeBase(QDir(dir.path()).filePath(u"a.qb1"_s), {q(Paris)});
    writeBase(QDir(dir.path()).filePath(u"b.qb2"_s), {q(Paris)});
    // This stands before the Collection so that threads are already refused when follow() starts
    // the reads, and are still refused while the Collection is destroyed, as locals go in reverse
    // order.
    const RefusedThreads refused;
    Collection c;
    c.follow(dir.path(), QString());
    QVERIFY(waitSettled(c));
    // Shows that a thread was really asked for and refused; otherwise the test could pass on the
    // ordinary path.
    QVERIFY(refused.refused() > 0);
    QCOMPARE(repeats(c, Paris), u"a.qb1:1; b.qb2:1"_s);
}

QTEST_GUILESS_MAIN(TestCollection)
#include "tst_collection.moc"
