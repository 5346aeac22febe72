// qbtool merge and split: which questions end where, the repeats left out and
// reported, the 30000 bound, the information record and refused calls.

#include "ToolRun.h"

#include "base/BaseFile.h"
#include "base/RecordingSink.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::test;

namespace {

// What load brings back from a base file. ok is false until LoadBase reports a whole read, so a
// test checks it before it trusts the other members.
struct Loaded
{
    bool ok = false;
    QStringList texts; // question texts in number order
    QString author;
    QString compositor;
    QString correct1; // the first question's correct answer
};

// Reads the base through BaseFile directly, with no run of qbtool, so a merged or split file is
// judged apart from the tool's own output. The path travels in fields.BaseName, and LoadBase fills
// the store.
Loaded load(const QString& path)
{
    QuestionStore store;
    BaseFields fields;
    fields.BaseName = path;
    RecordingSink sink;
    TextCodec codec(sink);
    BaseFile file(store, fields, codec, sink);
    Loaded out;
    out.ok = file.LoadBase().whole();
    // Numbers that are not ready are passed over and leave no gap in the list. A ready question
    // with an empty text still adds an empty string, which the expected lists count on.
    for (int n = 1; n <= MaxQuest; ++n) {
        if (store.isReady(n))
            out.texts << store.QuestText[n];
    }
    out.author = store.BaseInformation[Author];
    out.compositor = store.BaseInformation[Compositor];
    out.correct1 = store.QuestVersions[1][0];
    return out;
}

// Writes texts as questions 1, 2, 3 and on. Question i gets «верно i» in answer slot 0, the slot
// load reads into correct1, so answers can be traced after a split.
void save(const QString& path, const QStringList& texts, const QString& author = {},
          const QString& compositor = {})
{
    QuestionStore store;
    for (int i = 0; i < texts.size(); ++i) {
        store.QuestText[i + 1] = texts[i];
        store.QuestVersions[i + 1] = {u"верно "_s + QString::number(i + 1), u"нет"_s, u"мимо"_s,
                                      u"вряд ли"_s};
        // Set for an empty text too: that is how a.qb1 to c.qb3 can hold questions with no text
        // that still count.
        store.QuestReady[i + 1] = 1;
    }
    store.setCount(int(texts.size()));
    store.BaseInformation[Author] = author;
    store.BaseInformation[Compositor] = compositor;
    BaseFields fields;
    fields.BaseName = path;
    // Has to come after Author and Compositor are set, as it is worked out from the finished
    // record.
    fields.ZeroInfo = store.informationEmpty();
    RecordingSink sink;
    TextCodec codec(sink);
    BaseFile file(store, fields, codec, sink);
    // Stops the whole run. A QVERIFY would only leave this helper, and the tests would go on
    // without their input file.
    if (const auto failure = file.WriteBase())
        qFatal("%s", qPrintable(failure->text()));
}

QStringList numbered(const QString& stem, int count)
{
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts << stem + QString::number(i);
    return texts;
}

} // namespace

class TestMerge : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Runs once, before the tests, and both merge and split read these files, so no row may write
    // over them. The rows and the expected messages use bare file names, hence the change of
    // folder.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
        // The third text is the first again but for letter case, a doubled space and the missing
        // question mark, so it must be found as a repeat.
        save(u"a.qb1"_s,
             {u"Столица Франции?"_s, u"Кто написал «Ревизора»?"_s, u"столица  ФРАНЦИИ"_s},
             u"Анна"_s, u"Андрей"_s);
        save(u"b.qb2"_s, {u"Сколько ног у паука?"_s, u"Кто написал «Ревизора»"_s, QString()},
             u"Борис"_s, u"Богдан"_s);
        save(u"c.qb3"_s, {QString(), u"Год основания Магадана?"_s});
        save(u"full.qb0"_s, numbered(u"Вопрос "_s, MaxQuest));
        save(u"twelve.qb5"_s, numbered(u"Вопрос "_s, 12), u"Анна"_s);
        // The two bytes after \x01 add up to 200 + 200 = 400, more than a character code can be,
        // so the file exists but does not read.
        QVERIFY(putFileBytes(u"broken.qb4"_s,
                             "Section Questions\r\n    \x01\xC8\xC8\r\nEnd Section\r\n"));
    }

    void merge_data()
    {
        QTest::addColumn<QStringList>("args"); // after "merge out.qb1"
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QStringList>("texts"); // of out.qb1; empty: not written
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("compositor");
        // Of 3 + 3 + 2 = 8 questions two are repeats, and six remain. The two empty texts both
        // stay: an empty text repeats nothing.
        QTest::newRow("in order, the first copy kept")
            << QStringList{u"a.qb1"_s, u"b.qb2"_s, u"c.qb3"_s} << 0
            << u"a.qb1:3: повторяет a.qb1:1\nb.qb2:2: повторяет a.qb1:2\n"_s
            << QStringList{u"Столица Франции?"_s,
                           u"Кто написал «Ревизора»?"_s,
                           u"Сколько ног у паука?"_s,
                           QString(),
                           QString(),
                           u"Год основания Магадана?"_s}
            << u"Анна"_s << u"Андрей"_s;
        // With b.qb2 first, its wording without the question mark is the copy kept. Question 3 of
        // a.qb1 is still reported against question 1 of its own file.
        QTest::newRow("the other order, its information")
            << QStringList{u"b.qb2"_s, u"a.qb1"_s} << 0
            << u"a.qb1:2: повторяет b.qb2:2\na.qb1:3: повторяет a.qb1:1\n"_s
            << QStringList{u"Сколько ног у паука?"_s, u"Кто написал «Ревизора»"_s, QString(),
                           u"Столица Франции?"_s}
            << u"Борис"_s << u"Богдан"_s;
        // Only the author is replaced; the compositor still comes from a.qb1.
        QTest::newRow("an option over the first base's record")
            << QStringList{u"--author"_s, u"Вера"_s, u"a.qb1"_s, u"c.qb3"_s} << 0
            << u"a.qb1:3: повторяет a.qb1:1\n"_s
            << QStringList{u"Столица Франции?"_s, u"Кто написал «Ревизора»?"_s, QString(),
                           u"Год основания Магадана?"_s}
            << u"Вера"_s << u"Андрей"_s;
        // The bound applies to what is left after the repeats: 30000 + 12 - 12 is 30000 and
        // passes, though 30012 questions were read.
        QTest::newRow("a full base and its own repeats: 30000")
            << QStringList{u"full.qb0"_s, u"twelve.qb5"_s} << 0 <<
            [] {
                QString lines;
                for (int i = 1; i <= 12; ++i)
                    lines += u"twelve.qb5:%1: повторяет full.qb0:%1\n"_s.arg(i);
                return lines;
            }()
            << numbered(u"Вопрос "_s, MaxQuest) << QString() << QString();
        QTest::newRow("one past 30000") << QStringList{u"full.qb0"_s, u"c.qb3"_s} << 2 << QString()
                                        << QStringList() << QString() << QString();
        QTest::newRow("an unreadable base") << QStringList{u"a.qb1"_s, u"broken.qb4"_s} << 1
                                            << QString() << QStringList() << QString() << QString();
        QTest::newRow("a missing base") << QStringList{u"a.qb1"_s, u"nowhere.qb1"_s} << 1
                                        << QString() << QStringList() << QString() << QString();
        QTest::newRow("no base to merge")
            << QStringList() << 2 << QString() << QStringList() << QString() << QString();
        QTest::newRow("an option of another command")
            << QStringList{u"--json"_s, u"a.qb1"_s} << 2 << QString() << QStringList() << QString()
            << QString();
    }
    void merge()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exit);
        QFETCH(QString, out);
        QFETCH(QStringList, texts);
        QFETCH(QString, author);
        QFETCH(QString, compositor);
        // The rows share one output name. A file left by an earlier row would break the check that
        // a refused call writes nothing.
        QFile::remove(u"out.qb1"_s);
        const ToolRun run = runQbtool(QStringList{u"merge"_s, u"out.qb1"_s} + args);
        QCOMPARE(run.exitCode, exit);
        QCOMPARE(run.out, out);
        if (exit != 0) {
            QVERIFY(!run.err.isEmpty());
            QVERIFY2(!QFile::exists(u"out.qb1"_s), "nothing is written");
            return;
        }
        // Repeats are reported on standard output and do not count as errors, so a good merge
        // leaves this stream empty.
        QCOMPARE(run.err, QString());
        const Loaded merged = load(u"out.qb1"_s);
        QVERIFY(merged.ok);
        QCOMPARE(merged.texts, texts);
        QCOMPARE(merged.author, author);
        QCOMPARE(merged.compositor, compositor);
    }

    // Has the exact message for 30000 + 2 questions, where merge() only asks that a refused call
    // says something.
    void pastTheBoundSaysHowMany()
    {
        const ToolRun run = runQbtool({u"merge"_s, u"out.qb1"_s, u"full.qb0"_s, u"c.qb3"_s});
        QCOMPARE(run.err, u"qbtool merge: в итоге было бы 30002 вопросов, больше 30000; ничего не "
                          u"записано\n"_s);
    }

    void split_data()
    {
        QTest::addColumn<QStringList>("args"); // IN PREFIX N
        QTest::addColumn<int>("exit");
        QTest::addColumn<QStringList>("parts"); // "name: texts joined by |"
        QTest::newRow("two and one")
            << QStringList{u"a.qb1"_s, u"part"_s, u"2"_s} << 0
            << QStringList{u"part1.qb1: Столица Франции?|Кто написал «Ревизора»?"_s,
                           u"part2.qb1: столица  ФРАНЦИИ"_s};
        // A size above the number of questions gives one part. The bar at the end of the expected
        // text is the third question, which is empty.
        QTest::newRow("all in one, an empty text kept")
            << QStringList{u"b.qb2"_s, u"one-"_s, u"30000"_s} << 0
            << QStringList{u"one-1.qb2: Сколько ног у паука?|Кто написал «Ревизора»|"_s};
        // Twelve parts need two digits, so the names run from p01 to p12, while the two parts of
        // the first row are part1 and part2. The question texts are not padded.
        QTest::newRow("numbers of one width")
            << QStringList{u"twelve.qb5"_s, u"p"_s, u"1"_s} << 0 << [] {
                   QStringList parts;
                   for (int i = 1; i <= 12; ++i)
                       parts << u"p%1.qb5: Вопрос %2"_s.arg(i, 2, 10, QChar(u'0')).arg(i);
                   return parts;
               }();
        QTest::newRow("none") << QStringList{u"a.qb1"_s, u"x"_s, u"0"_s} << 2 << QStringList();
        QTest::newRow("past the largest base")
            << QStringList{u"a.qb1"_s, u"x"_s, u"30001"_s} << 2 << QStringList();
        QTest::newRow("no number")
            << QStringList{u"a.qb1"_s, u"x"_s, u"два"_s} << 2 << QStringList();
        QTest::newRow("unreadable")
            << QStringList{u"broken.qb4"_s, u"x"_s, u"5"_s} << 1 << QStringList();
        QTest::newRow("two arguments") << QStringList{u"a.qb1"_s, u"x"_s} << 2 << QStringList();
    }
    // Refused rows have no expected parts, so the loop is skipped and the output has to be empty.
    void split()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exit);
        QFETCH(QStringList, parts);
        const ToolRun run = runQbtool(QStringList{u"split"_s} + args);
        QCOMPARE(run.exitCode, exit);
        QStringList listed, found;
        for (const QString& part : parts) {
            const QString name = part.section(u": "_s, 0, 0);
            const Loaded loaded = load(name);
            QVERIFY2(loaded.ok, qPrintable(name));
            found << name + u": "_s + loaded.texts.join(u'|');
            // The tool lists each part with its number of questions: the first row prints
            // "part1.qb1: 2" and "part2.qb1: 1".
            listed << name + u": "_s + QString::number(loaded.texts.size());
            // Each part keeps the base's record, and every question its answers.
            QCOMPARE(loaded.author, load(args[0]).author);
            // Part 2 of the first row begins with question 3 of a.qb1, so its answer is «верно 3»;
            // only the start is compared because the number varies.
            QVERIFY(loaded.correct1.startsWith(u"верно "_s));
        }
        QCOMPARE(found, parts);
        QCOMPARE(run.out, listed.isEmpty() ? QString() : listed.join(u'\n') + u'\n');
        if (exit != 0) {
            QVERIFY(!run.err.isEmpty());
            // The refused rows use the prefix x with a .qb1 or .qb4 input, so these are the names
            // a first part would have.
            QVERIFY(!QFile::exists(u"x1.qb1"_s) && !QFile::exists(u"x1.qb4"_s));
        }
    }
};

QTEST_GUILESS_MAIN(TestMerge)
#include "tst_merge.moc"
