// LoadBase: sections, information lines, question records, line endings and the
// state a failed load leaves behind. Fixtures are built byte by byte.

#include "BaseTestSupport.h"
#include "HostilePaths.h"
#include "RefusedThreads.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace qb::test;
using qb::Parts::Answer;
using qb::Parts::Information;
using qb::Parts::QuestText;

namespace {

using Question = QStringList; // text, answer 0..3

// Puts CR LF after each line, the last included. A fixture that must end without a line ending, or
// with a lone CR or LF, therefore has to be put together by hand, as some rows of lineEndings_data
// are.
QByteArray joinCrlf(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l + "\r\n";
    return out;
}

// Marker bytes 1 to 5 introduce the text and answers 0 to 3, so marker m goes with q[m - 1]. The
// chain starts from a QByteArray, which makes each + a char append and not integer arithmetic. The
// indent comes before the first marker of the line and so belongs to no field; tests pass "" to
// leave it out.
QByteArray record(const Question& q, const QByteArray& indent = "    ")
{
    return indent + '\x01' + kv(q[0], QuestText) + '\x02' + kv(q[1], Answer) + '\x03' +
           kv(q[2], Answer) + '\x04' + kv(q[3], Answer) + '\x05' + kv(q[4], Answer);
}

// The key stays plain text and only the value is encoded. The default group size fits the other
// keys; a Version line has to pass qb::Parts::Version, because the loader decodes that value with
// its own count.
QByteArray infoLine(const QByteArray& key, const QString& value, int parts = Information)
{
    return "    " + key + '=' + kv(value, parts);
}

// The body lines may hold section headers themselves: answerBeforeFirstQuestion_data closes this
// section and opens a second one from inside the body. The closing "" adds one blank line after
// "End Section".
QByteArray questionsSection(const QList<QByteArray>& body)
{
    return joinCrlf(QList<QByteArray>{"Section Questions"} + body +
                    QList<QByteArray>{"End Section", ""});
}

// The samples differ on purpose in the characters they use. Letters such as Ё and ё, the quotes, №
// and the long dash lie outside the unbroken run from А to я in Windows-1251, so they cover codes
// that plain Russian words do not reach.
const Question kQ1{QStringLiteral("Столица Франции?"), QStringLiteral("Париж"),
                   QStringLiteral("Лион"), QStringLiteral("Марсель"), QStringLiteral("Ницца")};
const Question kQ2{QStringLiteral("2 + 2 = ?"), QStringLiteral("4"), QStringLiteral("5"),
                   QStringLiteral("22"), QStringLiteral("«четыре» №1")};
// Answer 2 is empty, so marker 4 is followed directly by marker 5 in the record. A loader that
// dropped empty fields or shifted the later answers would fail on this sample.
const Question kQ3{QStringLiteral("Ёжик в тумане — чей мультфильм?"), QStringLiteral("Норштейна"),
                   QStringLiteral("Диснея"), QStringLiteral(""), QStringLiteral("Котёночкина")};
// What a free number and a record without field bytes both look like when read back. QString
// compares null and empty strings as equal, so it does not matter which of the two the store
// holds.
const Question kEmpty{QString(), QString(), QString(), QString(), QString()};

// Returns the fields in the order of the Question constants, so a stored question compares
// directly with its fixture. It reads the store as it is: for a number that is not ready the
// result may be text that is still encoded.
Question questionAt(const qb::QuestionStore& s, int n)
{
    return Question{s.QuestText[n], s.QuestVersions[n][0], s.QuestVersions[n][1],
                    s.QuestVersions[n][2], s.QuestVersions[n][3]};
}

// Fills a store so a load has something to empty.
void dirty(BaseEnv& env)
{
    // Numbers 1 and 2 get overwritten by most fixtures, while 5 and the last number lie behind a
    // short base and show whether old entries are cleared. unreadableFile checks the same four
    // numbers, so the two lists have to change together.
    for (int n : {1, 2, 5, qb::MaxQuest})
        putQuestion(env.store, n, QStringLiteral("old %1").arg(n), QStringLiteral("a"),
                    QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"));
    for (int i = 1; i <= 6; ++i)
        env.store.BaseInformation[i] = QStringLiteral("old info %1").arg(i);
    // Both values tell the outcomes apart. A load that succeeds sets NumSelQuest to 1, while a
    // failed one leaves the 5 in place. EditBase has to be false afterwards in both cases, so it
    // starts as true.
    env.fields.EditBase = true;
    env.fields.NumSelQuest = 5;
}

} // namespace

// QtTest runs the private slots as tests, on one object. The folder and the file counter are
// therefore shared by all tests and rows, while each test builds its own BaseEnv, so no store or
// field value passes from one to the next.
class TestLoader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Raised before use wherever a test needs a name of its own. Without it a later row could find
    // the file of an earlier one, and the rows that need a missing file would find one there.
    int m_fileNo = 0;

    // Writes `content` to a fresh file and loads it into `env`.
    void load(BaseEnv& env, const QByteArray& content)
    {
        // A failing check in here returns from this helper only. QtTest marks the test as failed,
        // but the body of the calling test goes on to its next line.
        const QString path = m_dir.filePath(QStringLiteral("base%1.qb0").arg(++m_fileNo));
        QVERIFY(writeAll(path, content));
        env.fields.BaseName = path;
        env.file.LoadBase();
    }

    // Entry 0 of QuestText holds the number of questions as text, and questions start at 1, so
    // expected[i] is compared with number i + 1. The check covers the whole store: numbers behind
    // the expected ones must be unflagged and without text.
    static void checkQuestions(const BaseEnv& env, const QList<QStringList>& expected)
    {
        QCOMPARE(env.store.QuestText[0], QString::number(expected.size()));
        for (int i = 0; i < expected.size(); ++i) {
            QVERIFY2(env.store.isReady(i + 1), qPrintable(QStringLiteral("number %1").arg(i + 1)));
            QCOMPARE(questionAt(env.store, i + 1), expected[i]);
        }
        // With two expected questions this walks from 3 to 30000. Only the flag and the text are
        // looked at here; loadIntoFullStore compares the answers of free numbers as well.
        for (int n = int(expected.size()) + 1; n <= qb::MaxQuest; ++n) {
            if (env.store.isReady(n) || !env.store.QuestText[n].isEmpty())
                QFAIL(qPrintable(QStringLiteral("number %1 should be free").arg(n)));
        }
    }

private slots:
    // When this check fails QtTest runs none of the tests, so the others can rely on the folder
    // being there.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // QtTest pairs a slot ending in _data with the slot of the same name without the ending: the
    // first fills a table, the second runs once for each row and reads its cells with QFETCH. The
    // column names must match the QFETCH variables.
    void emptyBaseFile_data()
    {
        QTest::addColumn<bool>("zeroInfo");
        QTest::newRow("ZeroInfo true") << true;
        QTest::newRow("ZeroInfo false") << false;
    }
    // The only information line stands outside a section, so nothing is recognized. ZeroInfo must
    // then keep whatever it held, which is why both values are tried: the load clears it on a
    // recognized line but does not set it.
    void emptyBaseFile()
    {
        QFETCH(bool, zeroInfo);
        auto env = makeEnv();
        dirty(*env);
        env->fields.ZeroInfo = zeroInfo;
        load(*env, joinCrlf({infoLine("Version", QStringLiteral("0.07.2"), qb::Parts::Version),
                             closingLineBytes()}));
        QVERIFY(env->sink.failures.isEmpty());
        QCOMPARE(env->store.QuestText[0], QStringLiteral("0"));
        checkQuestions(*env, {});
        for (int i = 1; i <= 6; ++i)
            QVERIFY(env->store.BaseInformation[i].isEmpty());
        QCOMPARE(env->fields.ZeroInfo, zeroInfo);
        QCOMPARE(env->fields.NumSelQuest, qint16(1));
        QVERIFY(!env->fields.EditBase);
        QCOMPARE(env->hooks.delInfoCalls, 1);
    }

    // A file of no bytes is a valid base without questions and not a failure. The old entries must
    // still go and the selection must still return to 1.
    void zeroLengthFile()
    {
        auto env = makeEnv();
        dirty(*env);
        load(*env, QByteArray());
        QVERIFY(env->sink.failures.isEmpty());
        checkQuestions(*env, {});
        QCOMPARE(env->fields.NumSelQuest, qint16(1));
    }

    void fullBase()
    {
        auto env = makeEnv();
        dirty(*env);
        // Set to true so that the check after the load can see it cleared by the recognized
        // information lines. The three fields after it get values other than their likely
        // defaults, to show that the load leaves them alone.
        env->fields.ZeroInfo = true;
        env->fields.BaseNF = QStringLiteral("keep.qb0");
        env->fields.BaseSize = 1234;
        env->fields.SaveBase = true;
        const QByteArray file =
            joinCrlf({"Section Informations", infoLine("Author", QStringLiteral("Иван Петров")),
                      infoLine("Description", QStringLiteral("База = вопросы")),
                      infoLine("Compositor", QStringLiteral("Пётр")),
                      infoLine("Year", QStringLiteral("2003")),
                      infoLine("Site", QStringLiteral("http://example.ru/")),
                      infoLine("Version", QStringLiteral("0.06.1"), qb::Parts::Version),
                      "End Section", ""}) +
            questionsSection({record(kQ1), record(kQ2), record(kQ3)}) +
            joinCrlf({closingLineBytes()});
        load(*env, file);
        QVERIFY(env->sink.failures.isEmpty());
        checkQuestions(*env, {kQ1, kQ2, kQ3});
        const auto& info = env->store.BaseInformation;
        QCOMPARE(info[qb::Author], QStringLiteral("Иван Петров"));
        QCOMPARE(info[qb::Compositor], QStringLiteral("Пётр"));
        // The "=" in this value is encoded with the rest of the text. The value comes back
        // complete, so the split between key and value happens at the plain "=" after the key.
        QCOMPARE(info[qb::Description], QStringLiteral("База = вопросы"));
        QCOMPARE(info[qb::Year], QStringLiteral("2003"));
        QCOMPARE(info[qb::Site], QStringLiteral("http://example.ru/"));
        QCOMPARE(info[qb::Version], QStringLiteral("0.06.1"));
        QVERIFY(!env->fields.ZeroInfo);
        QCOMPARE(env->fields.NumSelQuest, qint16(1));
        QVERIFY(!env->fields.EditBase);
        QVERIFY(env->codec.DecodeOk);
        QCOMPARE(env->hooks.delInfoCalls, 1);
        // Fields the load does not own.
        QCOMPARE(env->fields.BaseNF, QStringLiteral("keep.qb0"));
        QCOMPARE(env->fields.BaseSize, qint64(1234));
        QVERIFY(env->fields.SaveBase);
    }

    void lineEndings_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<QStringList>>("questions");
        const QByteArray r1 = record(kQ1);
        const QByteArray r2 = record(kQ2);
        // The same records are repeated under different line endings, and the expected list says
        // which endings the loader accepts: CR LF and a lone CR end a line, a lone LF does not.
        QTest::newRow("CR LF") << questionsSection({r1, r2}) << QList<QStringList>{kQ1, kQ2};
        QTest::newRow("lone CR") << "Section Questions\r" + r1 + "\r" + r2 + "\rEnd Section\r"
                                 << QList<QStringList>{kQ1, kQ2};
        QTest::newRow("mixed") << "Section Questions\r\n" + r1 + "\r" + r2 + "\r\nEnd Section"
                               << QList<QStringList>{kQ1, kQ2};
        // Data that stops without a line ending or "End Section" still counts: the last line is
        // taken as it stands.
        QTest::newRow("no ending after last record")
            << "Section Questions\r\n" + r1 << QList<QStringList>{kQ1};
        // A lone LF keeps the header and the record on one line: not a header.
        QTest::newRow("LF does not end a header")
            << "Section Questions\n" + r1 + "\r\nEnd Section\r\n"
            << QList<QStringList>{};
        // The two LF bytes belong to the line of the first record, behind answer 3. They are
        // skipped there, so that answer must come back without extra characters.
        QTest::newRow("LF LF CR LF") << "Section Questions\r\n" + r1 + "\n\n\r\n" + r2 + "\r\n"
                                     << QList<QStringList>{kQ1, kQ2};
        // Inside a record an LF is a skipped byte, and the spaces after it are data.
        const QByteArray q = kv(kQ1[0], QuestText);
        // Question text uses two bytes for a character, so offset 3 falls between the two bytes of
        // the second group. The LF must neither count towards the sum of that group nor shift the
        // groups after it.
        QByteArray withLf = r1;
        withLf.replace(q, QByteArray(q.left(3) + '\n' + q.mid(3)));
        QTest::newRow("LF inside a group is skipped")
            << questionsSection({withLf}) << QList<QStringList>{kQ1};
        // Puts an LF and four spaces behind the complete text. Spaces are ignored before the first
        // marker of a line, but here a field is already open, so they have to be decoded.
        QByteArray lfSpaces = r1;
        lfSpaces.replace(q, QByteArray(q + '\n' + QByteArray(2 * QuestText, ' ')));
        Question spaced = kQ1;
        // Each group adds up to 32 + 32 = 64, the code of "@", so the expected text ends in "@@".
        spaced[0] += QString(2, cp1251Char(32 * QuestText)); // two groups of spaces
        QTest::newRow("spaces after LF are not leading")
            << questionsSection({lfSpaces}) << QList<QStringList>{spaced};
        // A lone CR ends the line: the rest has no marker and is ignored.
        QByteArray withCr = r1;
        // The cut falls after two bytes, which is one complete group, so the first line yields
        // exactly one character.
        withCr.replace(q, QByteArray(q.left(2) + '\r' + q.mid(2)));
        // The markers on the second line still fill the answers of the same question.
        Question cut = kQ1;
        // The rest of the text opens the second line without a marker and is dropped up to byte 2.
        // Of "Столица Франции?" only "С" remains, while all four answers arrive.
        cut[0] = kQ1[0].left(1);
        QTest::newRow("lone CR cuts a record")
            << questionsSection({withCr}) << QList<QStringList>{cut};
        // The extra CR produces at most an empty line, and an empty line neither closes the
        // section nor adds a question.
        QTest::newRow("CR CR LF") << "Section Questions\r\r\n" + r1 + "\r\r\n"
                                  << QList<QStringList>{kQ1};
    }
    // This test does not call dirty, so the store starts as makeEnv leaves it; the rows are only
    // about where lines end.
    void lineEndings()
    {
        QFETCH(QByteArray, file);
        QFETCH(QList<QStringList>, questions);
        auto env = makeEnv();
        load(*env, file);
        QVERIFY(env->sink.failures.isEmpty());
        checkQuestions(*env, questions);
        QCOMPARE(env->fields.NumSelQuest, qint16(1));
    }

    // The rows spell out how markers work. Byte 1 starts a new question, and bytes 2 to 5 choose
    // an answer of the question started last. That question stays current across lines, but the
    // chosen field does not: bytes ahead of the first marker of a line are ignored.
    void records_data()
    {
        QTest::addColumn<QList<QByteArray>>("body");
        QTest::addColumn<QList<QStringList>>("questions");
        auto Q = [](const QString& s) { return kv(s, QuestText); };
        auto A = [](const QString& s) { return kv(s, Answer); };

        QTest::newRow("one per line") << QList<QByteArray>{record(kQ1), record(kQ2), record(kQ3)}
                                      << QList<QStringList>{kQ1, kQ2, kQ3};
        QTest::newRow("no indent")
            << QList<QByteArray>{record(kQ1, ""), record(kQ2, "")} << QList<QStringList>{kQ1, kQ2};
        // The answers reach the question of the line before, because only a byte 1 moves on to a
        // new number.
        QTest::newRow("text, then answers on the next line")
            << QList<QByteArray>{"\x01" + Q(kQ1[0]), "\x02" + A(kQ1[1]) + "\x03" + A(kQ1[2]) +
                                                         "\x04" + A(kQ1[3]) + "\x05" + A(kQ1[4])}
            << QList<QStringList>{kQ1};
        QTest::newRow("every field on a line, indented")
            << QList<QByteArray>{"  \x01" + Q(kQ1[0]), "      \x02" + A(kQ1[1]), "\x03" + A(kQ1[2]),
                                 " \x04" + A(kQ1[3]), "\x05" + A(kQ1[4])}
            << QList<QStringList>{kQ1};
        // The marker alone is enough to take a number. The question counts and is flagged as ready
        // although its five fields are empty.
        QTest::newRow("byte 1 alone") << QList<QByteArray>{"\x01"} << QList<QStringList>{kEmpty};
        QTest::newRow("empty record as written")
            << QList<QByteArray>{"    \x01\x02\x03\x04\x05"} << QList<QStringList>{kEmpty};
        // Two byte 1 in a row make two questions: number 1 stays empty and "b" goes to number 2.
        QTest::newRow("two byte 1 on a line")
            << QList<QByteArray>{"\x01\x01" + Q(QStringLiteral("b"))}
            << QList<QStringList>{kEmpty, Question{QStringLiteral("b"), {}, {}, {}, {}}};
        // The second byte 1 on the first line moves on to question 2 in mid-line. On the next line
        // marker 2 appears twice and its bytes add up to "yz"; a loader that assigned instead of
        // appending would leave "z".
        QTest::newRow("repeated marker appends")
            << QList<QByteArray>{"\x01" + Q(QStringLiteral("Во")) + "\x02" +
                                     A(QStringLiteral("Пер")) + "\x01" + Q(QStringLiteral("x")),
                                 "\x02" + A(QStringLiteral("y")) + "\x02" + A(QStringLiteral("z"))}
            << QList<QStringList>{Question{QStringLiteral("Во"), QStringLiteral("Пер"), {}, {}, {}},
                                  Question{QStringLiteral("x"), QStringLiteral("yz"), {}, {}, {}}};
        // Appending also works across lines: "a" comes from the first line, "b" from the second,
        // and answer 0 becomes "ab".
        QTest::newRow("marker repeated on the next line")
            << QList<QByteArray>{"\x01" + Q(QStringLiteral("Пер")) + "\x02" +
                                     A(QStringLiteral("a")),
                                 "\x02" + A(QStringLiteral("b")) + "\x03" + A(QStringLiteral("c"))}
            << QList<QStringList>{Question{
                   QStringLiteral("Пер"), QStringLiteral("ab"), QStringLiteral("c"), {}, {}}};
        QTest::newRow("answers in any order")
            << QList<QByteArray>{"\x01" + Q(kQ1[0]) + "\x05" + A(kQ1[4]) + "\x03" + A(kQ1[2]) +
                                 "\x02" + A(kQ1[1]) + "\x04" + A(kQ1[3])}
            << QList<QStringList>{kQ1};
        // Both lines start with encoded text that has no marker. On the second line it must not be
        // added to answer 0, the field that was open when the first line ended.
        QTest::newRow("bytes before the first marker of a line")
            << QList<QByteArray>{"junk " + Q(QStringLiteral("zz")) + "\x01" + Q(kQ1[0]) + "\x02" +
                                     A(kQ1[1]),
                                 Q(QStringLiteral("tail")) + "\x03" + A(kQ1[2]) + "\x04" +
                                     A(kQ1[3]) + "\x05" + A(kQ1[4])}
            << QList<QStringList>{kQ1};
        // The middle line would make answer 3 of the first question longer if the open field
        // survived the line ending.
        QTest::newRow("continuation without marker is ignored")
            << QList<QByteArray>{record(kQ1), A(QStringLiteral("more text")), record(kQ2)}
            << QList<QStringList>{kQ1, kQ2};
        QByteArray stray = record(kQ2);
        {
            // 10 and 27 at a group boundary and in the middle of a group.
            const QByteArray t = Q(kQ2[0]);
            // The first 27 stands ahead of a group, the LF between the first two groups, and the
            // pair of 27 bytes splits the second group. None of them may change the text, so the
            // row expects plain kQ2.
            stray.replace(t, QByteArray("\x1b" + t.left(2) + "\n" + t.mid(2, 1) + "\x1b\x1b" +
                                        t.mid(3) + "\n"));
        }
        QTest::newRow("stray 10 and 27") << QList<QByteArray>{stray} << QList<QStringList>{kQ2};
        // None of these lines has a byte from 1 to 5, so no question starts and the base loads as
        // empty, without a failure.
        QTest::newRow("lines without any marker")
            << QList<QByteArray>{"", "   ", Q(QStringLiteral("nothing"))} << QList<QStringList>{};
        // 26 + 26 = "4", 26 + 20 = ".": refused values are still data to the loader.
        QTest::newRow("byte 26 is data")
            << QList<QByteArray>{QByteArray("\x01\x1a\x1a\x1a\x14")}
            << QList<QStringList>{Question{QStringLiteral("4."), {}, {}, {}, {}}};
    }
    // The store is made dirty first, so the rows also show that an append starts from an empty
    // field and not from the text of an old question.
    void records()
    {
        QFETCH(QList<QByteArray>, body);
        QFETCH(QList<QStringList>, questions);
        auto env = makeEnv();
        dirty(*env);
        load(*env, questionsSection(body) + joinCrlf({closingLineBytes()}));
        QVERIFY(env->sink.failures.isEmpty());
        checkQuestions(*env, questions);
        QCOMPARE(env->fields.NumSelQuest, qint16(1));
    }

    // At most one section is open at a time. While it is open only "End Section" is understood as
    // a header, and lines outside a section are ignored. The rows check this through the questions
    // and two information fields.
    void sections_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<QStringList>>("questions");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("year");
        const QByteArray author1 = infoLine("Author", QStringLiteral("Первый"));
        const QByteArray author2 = infoLine("Author", QStringLiteral("Второй"));
        const QByteArray year = infoLine("Year", QStringLiteral("1999"));

        // The header in the middle does not switch sections, so the record after it is read as an
        // information line with no known key and is lost. Only kQ2, behind the real questions
        // header, counts.
        QTest::newRow("questions header inside information is ignored")
            << joinCrlf({"Section Informations", "Section Questions", record(kQ1), author1,
                         "End Section", "Section Questions", record(kQ2), "End Section"})
            << QList<QStringList>{kQ2} << QStringLiteral("Первый") << QString();
        // The information header and the author line are lines without a marker here and are
        // ignored. The section stays open, so kQ2 still becomes question 2.
        QTest::newRow("information header inside questions is ignored")
            << joinCrlf({"Section Questions", record(kQ1), "Section Informations", author1,
                         record(kQ2), "End Section"})
            << QList<QStringList>{kQ1, kQ2} << QString() << QString();
        QTest::newRow("same header twice")
            << joinCrlf({"Section Questions", "Section Questions", record(kQ1), "End Section"})
            << QList<QStringList>{kQ1} << QString() << QString();
        // The first and last records stand outside a section and do not count, and a surplus "End
        // Section" is harmless both before and after the real one.
        QTest::newRow("End Section outside changes nothing")
            << joinCrlf({"End Section", record(kQ3), "End Section", "Section Questions",
                         record(kQ1), "End Section", "End Section", record(kQ2)})
            << QList<QStringList>{kQ1} << QString() << QString();
        // Numbering goes on across sections: kQ3 becomes question 3 and does not start again at 1.
        QTest::newRow("questions sections add up, information in between")
            << joinCrlf({"Section Questions", record(kQ1), record(kQ2), "End Section", "",
                         "Section Informations", year, "End Section", "Section Questions",
                         record(kQ3), "End Section"})
            << QList<QStringList>{kQ1, kQ2, kQ3} << QString() << QStringLiteral("1999");
        // Replacement goes field by field. The second section brings a new author but no year, so
        // 1999 from the first section has to survive.
        QTest::newRow("later information replaces earlier")
            << joinCrlf({"Section Informations", author1, year, "End Section",
                         "Section Informations", author2, "End Section"})
            << QList<QStringList>{} << QStringLiteral("Второй") << QStringLiteral("1999");
        // Letter case and outer spaces do not matter in headers, for "End Section" too. If that
        // one were missed, the questions header after it would be ignored and no question would
        // load.
        QTest::newRow("headers trimmed and upper-cased")
            << joinCrlf({"   section informations  ", author1, "   eNd SeCtIoN", "",
                         " SECTION QUESTIONS ", record(kQ1), "end section   "})
            << QList<QStringList>{kQ1} << QStringLiteral("Первый") << QString();
        // Spaces inside a header are not folded, and neither a missing space, an extra dot nor the
        // singular form is accepted. No section opens, so the whole file yields nothing.
        QTest::newRow("not quite headers")
            << joinCrlf({"Section  Questions", record(kQ1), "SectionQuestions", record(kQ2),
                         "Section Questions.", record(kQ3), "Section Information", author1})
            << QList<QStringList>{} << QString() << QString();
        QTest::newRow("records and information outside sections")
            << joinCrlf({record(kQ1), author1, "", closingLineBytes()}) << QList<QStringList>{}
            << QString() << QString();
        // The end of the file closes an open section, so a missing "End Section" loses no records.
        QTest::newRow("section left open at the end")
            << joinCrlf({"Section Questions", record(kQ1), record(kQ2)})
            << QList<QStringList>{kQ1, kQ2} << QString() << QString();
    }
    // The author and year cells are empty where the file sets no such field. Because of dirty, an
    // empty value here also proves that the old information was cleared.
    void sections()
    {
        QFETCH(QByteArray, file);
        QFETCH(QList<QStringList>, questions);
        QFETCH(QString, author);
        QFETCH(QString, year);
        auto env = makeEnv();
        dirty(*env);
        load(*env, file);
        QVERIFY(env->sink.failures.isEmpty());
        checkQuestions(*env, questions);
        QCOMPARE(env->store.BaseInformation[qb::Author], author);
        QCOMPARE(env->store.BaseInformation[qb::Year], year);
        QCOMPARE(env->fields.NumSelQuest, qint16(1));
    }

    // The field column holds the index into BaseInformation that should receive the value, or 0
    // when the line must be ignored. The enum values are cast to int because the type of a cell
    // has to match its column.
    void informationLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("field"); // 0: nothing recognized
        QTest::addColumn<QString>("value");
        const QString v = QStringLiteral("Значение");
        const QByteArray kvv = kv(v, Information);

        QTest::newRow("Author") << "    Author=" + kvv << int(qb::Author) << v;
        QTest::newRow("Compositor") << "    Compositor=" + kvv << int(qb::Compositor) << v;
        QTest::newRow("Description") << "    Description=" + kvv << int(qb::Description) << v;
        QTest::newRow("Year") << "    Year=" + kvv << int(qb::Year) << v;
        QTest::newRow("Site") << "    Site=" + kvv << int(qb::Site) << v;
        // Decoding this value with the group size of the other keys would give different
        // characters, so the row fails if the loader treats the Version key like the rest.
        QTest::newRow("Version uses its own count")
            << "    Version=" + kv(QStringLiteral("1.23.4"), qb::Parts::Version) << int(qb::Version)
            << QStringLiteral("1.23.4");
        QTest::newRow("lower case key") << "    author=" + kvv << int(qb::Author) << v;
        QTest::newRow("mixed case key") << "sItE=" + kvv << int(qb::Site) << v;
        QTest::newRow("no indent") << "Year=" + kvv << int(qb::Year) << v;
        // The key alone is enough for a line to be recognized: ZeroInfo is cleared although the
        // value is empty. The QByteArray around the literal is needed, since QtTest stores a bare
        // literal as a QString, which does not fit the column.
        QTest::newRow("empty value") << QByteArray("    Author=") << int(qb::Author) << QString();
        // The second "=" (61) and the bytes after it form one group adding up to "z".
        QByteArray zGroup("=");
        // "=" is 61 and "z" is 122, so the remaining bytes of the group have to add up to 122 - 61
        // = 61. The first "=" ends the key, and the second must be taken as the first byte of the
        // value.
        QVERIFY(splitCode('z' - '=', Information - 1, zGroup));
        QTest::newRow("two equals signs")
            << "    Author=" + zGroup + kv(QStringLiteral("Hi"), Information) << int(qb::Author)
            << QStringLiteral("zHi");
        // Trailing spaces are one more group of spaces.
        QTest::newRow("value not trimmed")
            << "    Author=" + kv(QStringLiteral("ab"), Information) + QByteArray(Information, ' ')
            << int(qb::Author) << QStringLiteral("ab") + cp1251Char(32 * Information);
        // The key is trimmed on the left only: leading spaces are fine, but a space before "="
        // makes it an unknown key.
        QTest::newRow("space before equals") << "    Author =" + kvv << 0 << QString();
        QTest::newRow("space inside key") << "    Au thor=" + kvv << 0 << QString();
        QTest::newRow("no equals sign") << QByteArray("    Author") << 0 << QString();
        QTest::newRow("unknown key") << "    Title=" + kvv << 0 << QString();
        QTest::newRow("empty key") << "    =" + kvv << 0 << QString();
        QTest::newRow("key with prefix") << "    XAuthor=" + kvv << 0 << QString();
        // "А" here is the Cyrillic letter (byte 0xC0), not the Latin one.
        QTest::newRow("cyrillic look-alike key") << "    \xc0uthor=" + kvv << 0 << QString();
        // The hex escape ends at "u", which is no hex digit, so the byte is 0xE0, the small
        // Cyrillic letter in Windows-1251. Ignoring case must not turn it into a Latin "a".
        QTest::newRow("cyrillic lower look-alike") << "    \xe0uthor=" + kvv << 0 << QString();
    }
    void informationLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, field);
        QFETCH(QString, value);
        auto env = makeEnv();
        dirty(*env);
        env->fields.ZeroInfo = true;
        load(*env, joinCrlf({"Section Informations", line, "End Section"}));
        QVERIFY(env->sink.failures.isEmpty());
        // The loop starts at 1, so field 0 never matches and all six entries must be empty. For a
        // recognized key the other five have to be empty, which also shows that the old
        // information from dirty is gone.
        for (int i = 1; i <= 6; ++i)
            QCOMPARE(env->store.BaseInformation[i], i == field ? value : QString());
        QCOMPARE(env->fields.ZeroInfo, field == 0);
        checkQuestions(*env, {});
    }

    // A bad information field is reported and the load goes on, unlike a bad question field, which
    // ends the decoding. The characters before the bad group are kept and those after it are
    // dropped.
    void informationDecodeFailureKeepsLoading()
    {
        auto env = makeEnv();
        dirty(*env);
        env->fields.ZeroInfo = true;
        const QByteArray badAuthor = "    Author=" + kv(QStringLiteral("Ав"), Information) +
                                     overflowGroup(Information) +
                                     kv(QStringLiteral("zz"), Information);
        load(*env, joinCrlf({"Section Informations", badAuthor,
                             infoLine("Year", QStringLiteral("2001")), "End Section"}) +
                       questionsSection({record(kQ1), record(kQ2)}));
        QCOMPARE(env->sink.numbers(), QList<int>{qb::FailNo::Overflow});
        QCOMPARE(env->store.BaseInformation[qb::Author], QStringLiteral("Ав"));
        QCOMPARE(env->store.BaseInformation[qb::Year], QStringLiteral("2001"));
        // The year was read, so information exists even though the author failed part-way.
        QVERIFY(!env->fields.ZeroInfo);
        checkQuestions(*env, {kQ1, kQ2});
        QCOMPARE(env->fields.NumSelQuest, qint16(1));
        // DecodeOk is true at the end although one field failed, so it does not tell whether the
        // whole load went well. The failure shows in the sink only.
        QVERIFY(env->codec.DecodeOk);
    }

    void questionDecodeFailureStopsAtThatQuestion_data()
    {
        QTest::addColumn<int>("badField"); // 0 text, 1..4 answers 0..3
        for (int f = 0; f <= 4; ++f)
            QTest::addRow("field %d", f) << f;
    }
    // All records are read into the store first and decoded afterwards in order. The failing
    // question therefore still counts, the ones before it are complete, and the ones after it keep
    // their encoded text.
    void questionDecodeFailureStopsAtThatQuestion()
    {
        QFETCH(int, badField);
        auto env = makeEnv();
        dirty(*env);
        // Replaces the 5 from dirty, to show that a failed load keeps whatever number was selected
        // before.
        env->fields.NumSelQuest = 9;
        // Question 2 has one group adding up to 256 in the chosen field.
        const QByteArray overflow = overflowGroup(badField == 0 ? QuestText : Answer);
        QByteArray bad = "    ";
        // Builds the record as record() does, but adds the bad group behind the complete value of
        // the chosen field. f = 0 is the text with marker 1, and f = 4 is answer 3 with marker 5.
        for (int f = 0; f <= 4; ++f) {
            bad += char(f + 1);
            bad += kv(kQ2[f], f == 0 ? QuestText : Answer);
            if (f == badField)
                bad += overflow;
        }
        load(*env, questionsSection({record(kQ1), bad, record(kQ3)}));
        QCOMPARE(env->sink.numbers(), QList<int>{qb::FailNo::Overflow});
        QVERIFY(!env->codec.DecodeOk);
        // The count comes from reading, not from decoding, so it is 3 while only question 1 is
        // flagged.
        QCOMPARE(env->store.QuestText[0], QStringLiteral("3"));
        QVERIFY(env->store.isReady(1));
        QCOMPARE(questionAt(env->store, 1), kQ1);
        QVERIFY(!env->store.isReady(2));
        QVERIFY(!env->store.isReady(3));
        // Question 3 was never decoded.
        QCOMPARE(env->store.QuestText[3], asText(kv(kQ3[0], QuestText)));
        QCOMPARE(env->store.QuestVersions[3][0], asText(kv(kQ3[1], Answer)));
        QCOMPARE(env->fields.NumSelQuest, qint16(9));
        // EditBase is cleared although the load failed; of the two fields that dirty sets, only
        // NumSelQuest is left as it was.
        QVERIFY(!env->fields.EditBase);
    }

    // The failure on question 1 leaves nothing usable: the count says 2, yet no question is
    // flagged and the selection stays at 4.
    void firstQuestionFailsToDecode()
    {
        auto env = makeEnv();
        env->fields.NumSelQuest = 4;
        load(*env, questionsSection({"\x01" + overflowGroup(QuestText), record(kQ2)}));
        QCOMPARE(env->sink.numbers(), QList<int>{qb::FailNo::Overflow});
        QCOMPARE(env->store.QuestText[0], QStringLiteral("2"));
        QVERIFY(!env->store.isReady(1));
        QVERIFY(!env->store.isReady(2));
        QCOMPARE(env->fields.NumSelQuest, qint16(4));
    }

    // An answer byte needs a question to go to. Until the first byte 1 of the file there is none,
    // so the load ends with an index failure, however many lines or sections came before.
    void answerBeforeFirstQuestion_data()
    {
        QTest::addColumn<QList<QByteArray>>("body");
        const QByteArray a = kv(QStringLiteral("ответ"), Answer);
        QTest::newRow("answer 0") << QList<QByteArray>{"    \x02" + a, record(kQ1)};
        QTest::newRow("answer 3 after junk") << QList<QByteArray>{"", "zz", "\x05" + a};
        // The "End Section" closes the section that questionsSection opens, and the next line
        // opens another. The byte 1 at the end of the row comes too late, since the answer bytes
        // ahead of it have already failed.
        QTest::newRow("in a later section")
            << QList<QByteArray>{"End Section", "Section Questions", "\x03" + a + "\x01"};
    }
    void answerBeforeFirstQuestion()
    {
        QFETCH(QList<QByteArray>, body);
        auto env = makeEnv();
        dirty(*env);
        load(*env, questionsSection(body));
        QCOMPARE(env->sink.numbers(), QList<int>{qb::FailNo::IndexOutOfRange});
        QVERIFY(isCyrillicText(env->sink.failures.first().description));
        // In the first row a good record follows the bad line. The count of 0 shows that reading
        // stopped and that this record was not taken.
        QCOMPARE(env->store.count(), 0);
        // Covers numbers 1, 2 and 5, which dirty had filled; their flags must be gone although the
        // load failed.
        for (int n = 1; n <= 5; ++n)
            QVERIFY(!env->store.isReady(n));
        QCOMPARE(env->fields.NumSelQuest, qint16(5));
        QVERIFY(!env->fields.EditBase);
    }

    // A marker alone selects an answer of no question, but no byte goes there:
    // nothing is out of range, and the file loads.
    void loneAnswerMarkerBeforeFirstQuestion_data()
    {
        QTest::addColumn<QList<QByteArray>>("body");
        QTest::addColumn<bool>("loads");
        QTest::newRow("a marker alone") << QList<QByteArray>{"\x02", record(kQ1)} << true;
        QTest::newRow("after leading spaces") << QList<QByteArray>{"    \x05", record(kQ1)} << true;
        QTest::newRow("two markers, a skipped byte")
            << QList<QByteArray>{"\x03\x04\x1b", record(kQ1)} << true;
        // trimmed() takes away the indent of the record. With it, the four spaces would follow
        // marker 2 and count as bytes of an answer without a question, which is the failing case
        // of the last row.
        QTest::newRow("on the line of the first question")
            << QList<QByteArray>{"\x02" + record(kQ1).trimmed()} << true;
        // A space is a byte of the field.
        QTest::newRow("a marker and a space") << QList<QByteArray>{"\x02 ", record(kQ1)} << false;
    }
    void loneAnswerMarkerBeforeFirstQuestion()
    {
        QFETCH(QList<QByteArray>, body);
        QFETCH(bool, loads);
        auto env = makeEnv();
        load(*env, questionsSection(body));
        if (loads) {
            QCOMPARE(env->sink.numbers(), QList<int>{});
            checkQuestions(*env, {kQ1});
        } else {
            QCOMPARE(env->sink.numbers(), QList<int>{qb::FailNo::IndexOutOfRange});
            QCOMPARE(env->store.count(), 0);
        }
    }

    // A line may have 32767 bytes, not counting its ending, and one more is an overflow. The limit
    // holds in both kinds of section and outside them, so even a line that would be ignored can
    // end the load.
    void lineLengthLimit_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("fails");
        for (const char* where : {"questions", "information", "outside"}) {
            QTest::addRow("%s, 32767", where) << QString::fromLatin1(where) << 32767 << false;
            QTest::addRow("%s, 32768", where) << QString::fromLatin1(where) << 32768 << true;
        }
        QTest::addRow("questions, 40000") << QStringLiteral("questions") << 40000 << true;
    }
    void lineLengthLimit()
    {
        QFETCH(QString, where);
        QFETCH(int, length);
        QFETCH(bool, fails);
        auto env = makeEnv();
        dirty(*env);
        QByteArray line;
        QString longText;
        if (where == QLatin1String("information")) {
            // "Author=" is 7 bytes; pad with leading spaces to the length.
            const int chars = (length - 7) / Information;
            longText = QString(chars, QChar(u'Ы'));
            line = QByteArray(length - 7 - chars * Information, ' ') +
                   "Author=" + kv(longText, Information);
        } else {
            // Takes as many whole characters as fit behind the marker and fills the rest with
            // leading spaces, which are ignored. With two bytes per character, 32767 gives 16383
            // characters and no space, and 32768 gives 16383 characters and one space.
            const int chars = (length - 1) / QuestText;
            longText = QString(chars, QChar(u'Ы'));
            line =
                QByteArray(length - 1 - chars * QuestText, ' ') + '\x01' + kv(longText, QuestText);
        }
        // Guards the fixture itself: if the arithmetic were off by a byte, the rows would no
        // longer sit exactly on the limit.
        QCOMPARE(line.size(), qsizetype(length));

        QByteArray file;
        if (where == QLatin1String("questions"))
            file = questionsSection({record(kQ1), line, record(kQ2)});
        else if (where == QLatin1String("information"))
            file = joinCrlf({"Section Questions", record(kQ1), "End Section",
                             "Section Informations", line, "End Section"});
        else
            file = joinCrlf({"Section Questions", record(kQ1), "End Section", line});
        load(*env, file);

        if (!fails) {
            QVERIFY(env->sink.failures.isEmpty());
            if (where == QLatin1String("questions")) {
                // The long record sits between two normal ones, so its line must neither swallow
                // the next record nor shift its number.
                checkQuestions(*env, {kQ1, Question{longText, {}, {}, {}, {}}, kQ2});
            } else {
                checkQuestions(*env, {kQ1});
                if (where == QLatin1String("information"))
                    QCOMPARE(env->store.BaseInformation[qb::Author], longText);
            }
            QCOMPARE(env->fields.NumSelQuest, qint16(1));
            return;
        }
        // Reading ends at the long line, before decoding starts. That is why the record ahead of
        // it is in the store but not decoded, and why kQ2 behind it is missing.
        QCOMPARE(env->sink.numbers(), QList<int>{qb::FailNo::Overflow});
        // The record read before the long line is held, still encoded, unflagged.
        QCOMPARE(env->store.QuestText[0], QStringLiteral("1"));
        QVERIFY(!env->store.isReady(1));
        QCOMPARE(env->store.QuestText[1], asText(kv(kQ1[0], QuestText)));
        QCOMPARE(env->store.QuestVersions[1][3], asText(kv(kQ1[4], Answer)));
        QVERIFY(env->store.QuestText[2].isEmpty());
        // In the "information" rows the author stands on the long line itself; none of it may
        // reach the store, not even a shortened value.
        QVERIFY(env->store.BaseInformation[qb::Author].isEmpty());
        QCOMPARE(env->fields.NumSelQuest, qint16(5));
    }

    void thirtyThousandRecords_data()
    {
        QTest::addColumn<int>("records");
        QTest::newRow("30000 load") << 30000;
        QTest::newRow("30001 fail") << 30001;
    }
    // Record n carries its own number as text, so a lost, doubled or shifted record shows up at
    // the first wrong number. The answers behind the first one are bare markers and stay empty.
    void thirtyThousandRecords()
    {
        QFETCH(int, records);
        QByteArray file = "Section Questions\r\n";
        for (int n = 1; n <= records; ++n)
            file += "    \x01" + kv(QString::number(n), QuestText) + "\x02" +
                    kv(QStringLiteral("a"), Answer) + "\x03\x04\x05\r\n";
        file += "End Section\r\n";
        auto env = makeEnv();
        dirty(*env);
        load(*env, file);
        if (records <= qb::MaxQuest) {
            QVERIFY(env->sink.failures.isEmpty());
            QCOMPARE(env->store.QuestText[0], QStringLiteral("30000"));
            for (int n = 1; n <= qb::MaxQuest; ++n) {
                if (!env->store.isReady(n) || env->store.QuestText[n] != QString::number(n))
                    QFAIL(qPrintable(QStringLiteral("question %1").arg(n)));
            }
            QCOMPARE(env->store.QuestVersions[qb::MaxQuest][0], QStringLiteral("a"));
            QCOMPARE(env->fields.NumSelQuest, qint16(1));
            // With no free number left, lowestFree() gives the last number, 30000, and not 30001
            // or 0.
            QCOMPARE(env->store.lowestFree(), qb::MaxQuest);
        } else {
            // Record 30001 has no number to go to. The load fails while reading, so the 30000
            // records before it are held but encoded, and not one of them is flagged.
            QCOMPARE(env->sink.numbers(), QList<int>{qb::FailNo::IndexOutOfRange});
            QCOMPARE(env->store.QuestText[0], QStringLiteral("30000"));
            for (int n = 1; n <= qb::MaxQuest; ++n) {
                if (env->store.isReady(n))
                    QFAIL(qPrintable(QStringLiteral("question %1 flagged").arg(n)));
            }
            QCOMPARE(env->store.QuestText[1], asText(kv(QStringLiteral("1"), QuestText)));
            QCOMPARE(env->store.QuestText[qb::MaxQuest],
                     asText(kv(QStringLiteral("30000"), QuestText)));
            QCOMPARE(env->fields.NumSelQuest, qint16(5));
        }
    }

    // Each kind of path has its own failure number. A link is judged by its target: the target
    // lies in a folder that does not exist, so the row expects PathNotFound and not FileNotFound.
    void unreadableFile_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<int>("number");
        QTest::newRow("missing file") << QStringLiteral("nothere.qb0") << qb::FailNo::FileNotFound;
        QTest::newRow("missing folder")
            << QStringLiteral("nofolder/x.qb0") << qb::FailNo::PathNotFound;
        QTest::newRow("a folder") << QStringLiteral("afolder") << qb::FailNo::PathFileAccess;
        QTest::newRow("link into a missing folder")
            << QStringLiteral("dangling.qb0") << qb::FailNo::PathNotFound;
        // The system would read the name only up to the NUL: another file.
        QTest::newRow("NUL in the name")
            << QStringLiteral("real.qb0") + QChar(0) + QStringLiteral(".qb1")
            << qb::FailNo::BadFileName;
    }
    void unreadableFile()
    {
        QFETCH(QString, relative);
        QFETCH(int, number);
        // The rows share one folder, so the preparation has to work when it is repeated: mkpath
        // succeeds for a folder that exists, and real.qb0 is simply written again.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("afolder")));
        // A good base with a question in it. Were the name cut at the NUL, this file would load
        // without a failure and the row would notice.
        QVERIFY(
            writeAll(m_dir.filePath(QStringLiteral("real.qb0")), questionsSection({record(kQ1)})));
        const QString dangling = m_dir.filePath(QStringLiteral("dangling.qb0"));
        // QFile::link fails when the name is already taken, so the link is made only once. The
        // test is isSymLink and not exists, because exists follows the link and says no when the
        // target is missing.
        QVERIFY(QFileInfo(dangling).isSymLink() ||
                QFile::link(m_dir.filePath(QStringLiteral("nofolder/x.qb0")), dangling));
        auto env = makeEnv();
        dirty(*env);
        env->fields.ZeroInfo = true;
        env->fields.BaseName = m_dir.filePath(relative);
        env->file.LoadBase();
        QCOMPARE(env->sink.numbers(), QList<int>{number});
        const qb::Failure& f = env->sink.failures.first();
        QVERIFY(isCyrillicText(f.description));
        // arg() applies to the second literal only, so a percent sign in the description would
        // stay as it is.
        QCOMPARE(f.text(), f.description + QStringLiteral(" (№%1).").arg(number));
        // The store was emptied before the file was tried.
        QCOMPARE(env->store.QuestText[0], QStringLiteral("0"));
        for (int n : {1, 2, 5, qb::MaxQuest}) {
            QVERIFY(!env->store.isReady(n));
            QVERIFY(env->store.QuestText[n].isEmpty());
        }
        for (int i = 1; i <= 6; ++i)
            QVERIFY(env->store.BaseInformation[i].isEmpty());
        QCOMPARE(env->hooks.delInfoCalls, 1);
        QVERIFY(!env->fields.EditBase);
        // ZeroInfo was true before the load and stays true, since no information line was read.
        QVERIFY(env->fields.ZeroInfo);
        QCOMPARE(env->fields.NumSelQuest, qint16(5));
    }

    // Only a regular file is a base: a FIFO would block the open and a device
    // never ends, and neither may pass for an empty base.
    void notARegularFile_data()
    {
        QTest::addColumn<QString>("path"); // empty: a FIFO in the test folder
        QTest::newRow("FIFO") << QString();
        QTest::newRow("/dev/zero") << QStringLiteral("/dev/zero");
        QTest::newRow("/dev/null") << QStringLiteral("/dev/null");
    }
    // The three paths exist and two of them can be opened, so the refusal has to rest on the kind
    // of file. The expected number is the one a folder gives in unreadableFile.
    void notARegularFile()
    {
#ifdef Q_OS_UNIX
        QFETCH(QString, path);
        if (path.isEmpty()) {
            path = m_dir.filePath(QStringLiteral("fifo%1.qb0").arg(++m_fileNo));
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else if (!QFileInfo::exists(path)) {
            QSKIP("no such device here");
        }
        // Should the open block on the FIFO, a writer that comes and goes lets it return.
        std::atomic<bool> done{false};
        // Waits up to 50 times 100 ms, about five seconds, and ends early once the load is back.
        // It only acts when the load hangs, and turns a test run that would never end into a
        // failed check.
        std::thread unblock([&] {
            for (int i = 0; i < 50 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!done) {
                // O_NONBLOCK keeps this thread from hanging in turn: on a FIFO that nobody reads,
                // the open fails at once and gives a negative descriptor. When a reader is
                // waiting, the open succeeds, and closing it again gives the reader an end of
                // file.
                const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        });
        auto env = makeEnv();
        dirty(*env);
        env->fields.BaseName = path;
        env->file.LoadBase();
        // Tells the helper thread to stop. The flag is atomic because the two threads share it
        // without a lock.
        done = true;
        // Has to come before the checks. A failing QCOMPARE returns from the function, and
        // destroying a std::thread that has not been joined ends the whole program.
        unblock.join();
        QCOMPARE(env->sink.numbers(), QList<int>{qb::FailNo::PathFileAccess});
        QCOMPARE(env->store.QuestText[0], QStringLiteral("0"));
        QVERIFY(!env->store.isReady(1));
        QCOMPARE(env->fields.NumSelQuest, qint16(5));
#else
        QSKIP("FIFOs and devices are Unix files");
#endif
    }

    // Records of several pages of a file (a large file is read on a thread).
    static QList<QByteArray> longRecords(int count = 1500)
    {
        QList<QByteArray> body;
        for (int n = 1; n <= count; ++n)
            body += record(Question{QStringLiteral("Вопрос %1, довольно длинный").arg(n),
                                    QStringLiteral("ответ"), QStringLiteral("б"),
                                    QStringLiteral("в"), QStringLiteral("г")});
        return body;
    }

    // Another program cuts the file short while it is being loaded (a copy over
    // it, a writer working in place): the load reads what is there.
    void fileCutShortWhileLoading_data()
    {
        QTest::addColumn<int>("keep"); // bytes left of the file
        QTest::newRow("inside a record") << 20000;
        QTest::newRow("inside the first page") << 1000;
        QTest::newRow("emptied") << 0;
    }
    // Loads the file twice: first with a hook that cuts it during the load, then as it is after
    // the cut. Both must agree, so no row needs to know how a record broken at byte 20000 is
    // reported.
    void fileCutShortWhileLoading()
    {
        QFETCH(int, keep);
        const QByteArray content = questionsSection(longRecords());
        // Makes sure that the cut removes more than four blocks of 4096 bytes, so the end of the
        // file is really gone and not just a few bytes of its last block.
        QVERIFY(content.size() > 4 * 4096 + keep);
        const QString path = m_dir.filePath(QStringLiteral("cut%1.qb0").arg(++m_fileNo));
        QVERIFY(writeAll(path, content));

        auto env = makeEnv();
        dirty(*env);
        // The hook runs inside LoadBase, so the file shrinks after the load has begun. Its QVERIFY
        // leaves the lambda only; a failed resize marks the test as failed while the load goes on.
        env->hooks.onBaseOpened = [&] { QVERIFY(QFile::resize(path, keep)); };
        env->fields.BaseName = path;
        env->file.LoadBase();

        // The same as loading what the file now holds.
        env->hooks.onBaseOpened = nullptr;
        auto expected = makeEnv();
        expected->fields.BaseName = path;
        expected->file.LoadBase();
        QCOMPARE(env->sink.numbers(), expected->sink.numbers());
        QCOMPARE(env->store.QuestText[0], expected->store.QuestText[0]);
        // Fewer than the 1500 records written, which proves that the cut took effect and the
        // loader did not work from the full content.
        QVERIFY(env->store.count() < 1500);
        // Goes one number beyond the 1500 records, so that the first number that was never used is
        // compared as well.
        for (int n = 1; n <= 1501; ++n) {
            QCOMPARE(env->store.isReady(n), expected->store.isReady(n));
            QCOMPARE(questionAt(env->store, n), questionAt(expected->store, n));
        }
        QVERIFY(!env->store.isReady(qb::MaxQuest));
    }

    // Another program appends to the file while it is being loaded: what it
    // holds at the read counts, and a file grown past the largest base is
    // refused without its bytes being read.
    void fileGrownWhileLoading_data()
    {
        QTest::addColumn<int>("records");
        // The column is qint64, and a plain 0 in a row would be an int of the wrong type; hence
        // the qint64(0) in the rows.
        QTest::addColumn<qint64>("grownTo"); // 0: by one more record
        for (const int records : {1500, 20000}) {
            QTest::addRow("%d, by a record", records) << records << qint64(0);
            QTest::addRow("%d, past the largest base", records)
                << records << qb::MaxBaseFileSize + 1;
        }
    }
    // The hook changes the file in the middle of LoadBase in one of two ways: it rewrites it with
    // one more record, which must be loaded too, or stretches it one byte beyond MaxBaseFileSize,
    // which must be refused.
    void fileGrownWhileLoading()
    {
        QFETCH(int, records);
        QFETCH(qint64, grownTo);
        QList<QByteArray> body = longRecords(records);
        const QString path = m_dir.filePath(QStringLiteral("grown%1.qb0").arg(++m_fileNo));
        QVERIFY(writeAll(path, questionsSection(body)));
        body += record(kQ1);
        // body has the extra record by now, while the file on disk was written without it. kQ1
        // differs from the long records, so the last question shows which version was read.
        const QByteArray grown = questionsSection(body);

        auto env = makeEnv();
        dirty(*env);
        env->hooks.onBaseOpened = [&] {
            if (grownTo > 0)
                QVERIFY(QFile::resize(path, grownTo));
            else
                QVERIFY(writeAll(path, grown));
        };
        env->fields.BaseName = path;
        env->file.LoadBase();

        // The stretched file still starts with good records, yet none of them may be stored: the
        // refusal concerns the file as a whole.
        if (grownTo > 0) {
            QCOMPARE(env->sink.numbers(), QList<int>{qb::FailNo::Overflow});
            QCOMPARE(env->store.count(), 0);
            QVERIFY(!env->store.isReady(1));
            return;
        }
        QVERIFY(env->sink.failures.isEmpty());
        QCOMPARE(env->store.count(), records + 1);
        QVERIFY(env->store.isReady(records + 1));
        QCOMPARE(questionAt(env->store, records + 1), kQ1);
        // The last of the original records must be complete as well, so that nothing was lost or
        // joined where the old end of the file was.
        QCOMPARE(env->store.QuestText[records],
                 QStringLiteral("Вопрос %1, довольно длинный").arg(records));
    }

    // Large bases are decoded on several threads; the first failing field in
    // file order still decides what the store holds, and one message is shown.
    void decodeFailureInALargeBase_data()
    {
        // The question numbers in a row must be in ascending order, because the test takes the
        // first entry of the list as the failure that decides the result.
        QTest::addColumn<int>("records");
        QTest::addColumn<QList<int>>("bad"); // questions with a failing answer 2
        QTest::newRow("first of many") << 24000 << QList<int>{1};
        QTest::newRow("in the middle") << 24000 << QList<int>{12001};
        QTest::newRow("last") << 24000 << QList<int>{24000};
        QTest::newRow("early and late") << 24000 << QList<int>{3000, 23000};
        QTest::newRow("late and early slices") << 30000 << QList<int>{9000, 29999};
    }
    void decodeFailureInALargeBase()
    {
        QFETCH(int, records);
        QFETCH(QList<int>, bad);
        const QByteArray good = record(kQ2) + "\r\n";
        // A copy of kQ2 with a bad group behind answer 2, which is f = 3 with marker 4. Answer 3
        // still follows, so the test can see that decoding stopped inside the question.
        QByteArray failing = "    ";
        for (int f = 0; f <= 4; ++f) {
            failing += char(f + 1) + kv(kQ2[f], f == 0 ? QuestText : Answer);
            if (f == 3)
                failing += overflowGroup(Answer);
        }
        failing += "\r\n";
        QByteArray content = "Section Questions\r\n";
        // Only a hint to avoid repeated copying. The failing records are a little longer than the
        // good ones, and the array grows by itself if that is needed.
        content.reserve(good.size() * records + 100);
        for (int n = 1; n <= records; ++n)
            content += bad.contains(n) ? failing : good;
        content += "End Section\r\n";

        auto env = makeEnv();
        dirty(*env);
        load(*env, content);
        const int first = bad.first();
        // Exactly one number, also in the rows with two bad questions: a later failure found by
        // another thread must not be reported.
        QCOMPARE(env->sink.numbers(), QList<int>{qb::FailNo::Overflow});
        QVERIFY(!env->codec.DecodeOk);
        QCOMPARE(env->store.count(), records);
        QCOMPARE(env->fields.NumSelQuest, qint16(5));
        const Question encoded{asText(kv(kQ2[0], QuestText)), asText(kv(kQ2[1], Answer)),
                               asText(kv(kQ2[2], Answer)), asText(kv(kQ2[3], Answer)),
                               asText(kv(kQ2[4], Answer))};
        // Works out what each number should hold. Before the first bad question it is the decoded
        // text, after it the encoded text, and beyond the records nothing. With bad questions 3000
        // and 23000, number 2999 is decoded and flagged, while 3001 is encoded and not flagged.
        for (int n = 1; n <= qb::MaxQuest; ++n) {
            Question expected = kQ2;
            // The text and answers 0 to 2 are decoded; the value of answer 2 is complete because
            // its bad group comes last. Only answer 3 was not reached.
            if (n == first) // decoded up to the failing group, the rest encoded
                expected[4] = encoded[4];
            else if (n > first && n <= records)
                expected = encoded;
            // A later bad question looks like its neighbours but still carries the bytes of its
            // bad group, since nobody was to decode it into the store.
            if (n > first && bad.contains(n))
                expected[3] = asText(kv(kQ2[3], Answer) + overflowGroup(Answer));
            else if (n > records)
                expected = kEmpty;
            if (env->store.isReady(n) != (n < first) || questionAt(env->store, n) != expected)
                QFAIL(qPrintable(QStringLiteral("question %1").arg(n)));
        }
    }

    // Threads the system refuses leave their share of reading and decoding to
    // the loading thread: the store and the messages are those of a load
    // with every thread it asked for.
    void largeBaseWithThreadsRefused_data()
    {
        QTest::addColumn<int>("allowed");
        QTest::newRow("every thread refused") << 0;
        // The reader's thread is the first one asked for, so allowing one thread leaves the
        // decoders without any, and allowing three leaves them two.
        QTest::newRow("the reader's alone") << 1;
        QTest::newRow("two of the decoders'") << 3;
    }
    void largeBaseWithThreadsRefused()
    {
        QFETCH(int, allowed);
        // Long enough for the reader and several decoders; a failure late.
        Question long3 = kQ3;
        long3[3] = QString(200, u'ж');
        QByteArray content = "Section Questions\r\n";
        for (int n = 1; n <= qb::MaxQuest; ++n) {
            // Question 29000 fails, so the comparison covers decoded questions before it, encoded
            // ones after it and the single message, however the work is divided.
            if (n == 29000)
                content += "    \x01" + kv(kQ2[0], QuestText) + overflowGroup(QuestText) + "\r\n";
            else
                content += record(long3) + "\r\n";
        }
        content += "End Section\r\n";
        // The shift binds tighter than the comparison: the file must be larger than 6 * 1048576 =
        // 6291456 bytes. A smaller file might not ask for enough threads.
        QVERIFY(content.size() > 6 << 20);
        // Loaded before the refusal begins, so this run gets every thread it asks for and can
        // serve as the model.
        auto reference = makeEnv();
        load(*reference, content);
        auto env = makeEnv();
        {
            // The refusal lasts as long as this object, so the block must hold the load and must
            // end before anything else that may need a thread.
            const qb::test::RefusedThreads refusal(allowed);
            load(*env, content);
            // Without at least one refused thread the two loads would be the same case and the
            // comparison would prove nothing.
            QVERIFY(refusal.refused() > 0);
        }
        QCOMPARE(env->sink.numbers(), reference->sink.numbers());
        QCOMPARE(env->sink.numbers(), QList<int>{qb::FailNo::Overflow});
        QCOMPARE(env->store.count(), reference->store.count());
        for (int n = 1; n <= qb::MaxQuest; ++n) {
            if (env->store.isReady(n) != reference->store.isReady(n) ||
                questionAt(env->store, n) != questionAt(reference->store, n))
                QFAIL(qPrintable(QStringLiteral("question %1").arg(n)));
        }
        // Fixes the border in absolute terms too. Comparing the two stores alone would also pass
        // if both loads had gone wrong in the same way.
        QVERIFY(env->store.isReady(28999));
        QVERIFY(!env->store.isReady(29000));
    }

    // A load into a store that holds a full base leaves exactly what a load into
    // an empty one leaves, also when the load fails half-way.
    void loadIntoFullStore_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<int>>("failures");
        const QByteArray head = record(kQ1) + "\r\n" + record(kQ2) + "\r\n";
        QTest::newRow("fewer questions")
            << questionsSection({record(kQ1), record(kQ3)}) << QList<int>{};
        QTest::newRow("no questions") << questionsSection({}) << QList<int>{};
        QTest::newRow("line too long")
            << questionsSection({record(kQ1), record(kQ2), QByteArray(40000, 'x')})
            << QList<int>{qb::FailNo::Overflow};
        QTest::newRow("answer before a question")
            << QByteArray("Section Questions\r\n\x02" + kv(QStringLiteral("x"), Answer) + "\r\n" +
                          head)
            << QList<int>{qb::FailNo::IndexOutOfRange};
        QByteArray bad = "    \x01" + kv(kQ2[0], QuestText) + overflowGroup(QuestText);
        QTest::newRow("question 2 fails to decode")
            << questionsSection({record(kQ1), bad, record(kQ3)})
            << QList<int>{qb::FailNo::Overflow};
        // Empty content means here that no file is written at all. loadResult_data differs: there
        // an empty content is an empty file, and a missing file has a word of its own.
        QTest::newRow("missing file") << QByteArray() << QList<int>{qb::FailNo::FileNotFound};
    }
    // Runs the same load into a full store and into a fresh one and compares every number with its
    // answers, so anything left of the 30000 old questions shows, also behind a short base or
    // after a failure.
    void loadIntoFullStore()
    {
        QFETCH(QByteArray, content);
        QFETCH(QList<int>, failures);
        QString path = m_dir.filePath(QStringLiteral("intofull%1.qb0").arg(++m_fileNo));
        if (!content.isEmpty())
            QVERIFY(writeAll(path, content));

        auto full = makeEnv();
        for (int n = 1; n <= qb::MaxQuest; ++n)
            putQuestion(full->store, n, QStringLiteral("старый вопрос %1").arg(n),
                        QStringLiteral("а"), QString(), QStringLiteral("в"),
                        QStringLiteral("длинный ответ номер %1").arg(n));
        full->fields.BaseName = path;
        full->file.LoadBase();
        auto empty = makeEnv();
        empty->fields.BaseName = path;
        empty->file.LoadBase();

        QCOMPARE(full->sink.numbers(), failures);
        QCOMPARE(empty->sink.numbers(), failures);
        // The count text and the selection are compared between the two stores and not with fixed
        // values, so one test body serves rows that succeed and rows that fail.
        QCOMPARE(full->store.QuestText[0], empty->store.QuestText[0]);
        QCOMPARE(full->fields.NumSelQuest, empty->fields.NumSelQuest);
        for (int n = 1; n <= qb::MaxQuest; ++n) {
            if (full->store.isReady(n) != empty->store.isReady(n) ||
                questionAt(full->store, n) != questionAt(empty->store, n))
                QFAIL(qPrintable(QStringLiteral("number %1 differs").arg(n)));
        }
    }

    // Two loads in a row into one store: the second base replaces the first and does not add to
    // it, and the hook is called once for each load, making two calls in total.
    void delInfoOncePerLoad()
    {
        auto env = makeEnv();
        load(*env, questionsSection({record(kQ1)}));
        load(*env, questionsSection({record(kQ2), record(kQ3)}));
        QCOMPARE(env->hooks.delInfoCalls, 2);
        checkQuestions(*env, {kQ2, kQ3});
    }

    // Builds the loader by hand, since the environment from makeEnv brings hooks along. The
    // objects are declared in this order because BaseFile is built on the store, the fields, the
    // codec and the sink, and has to be destroyed before them.
    void worksWithoutHooks()
    {
        RecordingSink sink;
        qb::Random random(1u);
        qb::TextCodec codec(sink, random);
        auto store = std::make_unique<qb::QuestionStore>();
        qb::BaseFields fields;
        qb::BaseFile file(*store, fields, codec, sink);
        const QString path = m_dir.filePath(QStringLiteral("nohooks.qb0"));
        QVERIFY(writeAll(path, questionsSection({record(kQ1)})));
        fields.BaseName = path;
        file.LoadBase();
        QVERIFY(sink.failures.isEmpty());
        QVERIFY(store->isReady(1));
        QCOMPARE(store->QuestText[1], kQ1[0]);
    }

    // What the loader tells its caller: how far the load got, how many records
    // it flagged, and the failure that ended it.
    void loadResult_data()
    {
        QTest::addColumn<QByteArray>("content"); // "missing": no file at all
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("flagged");
        QTest::addColumn<bool>("recordsWhole");
        QTest::addColumn<int>("failure"); // 0: none
        // Two bytes of 200 add up to 400, more than the 255 that one character can have, so
        // decoding fails on this group.
        const QByteArray badGroup("\xC8\xC8");
        const int whole = int(qb::LoadEnd::Whole), partly = int(qb::LoadEnd::Partly),
                  no = int(qb::LoadEnd::Not);
        // Partly needs something usable: with one flagged record the load is Partly, but when the
        // first record already fails, or reading itself stops, it is Not.
        QTest::newRow("whole base")
            << questionsSection({record(kQ1), record(kQ2)}) << whole << 2 << true << 0;
        QTest::newRow("no records") << QByteArray() << whole << 0 << true << 0;
        QTest::newRow("information field fails")
            << joinCrlf({"Section Informations", "    Author=" + badGroup, "End Section"}) +
                   questionsSection({record(kQ1), record(kQ2)})
            << partly << 2 << true << qb::FailNo::Overflow;
        QTest::newRow("second record fails")
            << questionsSection({record(kQ1), "    \x01" + badGroup, record(kQ3)}) << partly << 1
            << false << qb::FailNo::Overflow;
        QTest::newRow("first record fails")
            << questionsSection({"    \x01" + badGroup, record(kQ3)}) << no << 0 << false
            << qb::FailNo::Overflow;
        QTest::newRow("answer before the first record")
            << questionsSection({"    \x02" + kv(QStringLiteral("a"), Answer), record(kQ1)}) << no
            << 0 << false << qb::FailNo::IndexOutOfRange;
        // The marker and the four spaces come on top of MaxTextLength bytes, so the line is 5
        // bytes over. The good record before it does not help: reading failed, so nothing was
        // decoded and flagged is 0.
        QTest::newRow("line too long")
            << questionsSection({record(kQ1), "    \x01" + QByteArray(qb::MaxTextLength, ' ')})
            << no << 0 << false << qb::FailNo::Overflow;
        QTest::newRow("missing file")
            << QByteArray("missing") << no << 0 << false << qb::FailNo::FileNotFound;
    }
    void loadResult()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, end);
        QFETCH(int, flagged);
        QFETCH(bool, recordsWhole);
        QFETCH(int, failure);
        auto env = makeEnv();
        dirty(*env);
        env->fields.BaseName = m_dir.filePath(QStringLiteral("result%1.qb0").arg(++m_fileNo));
        if (content != "missing")
            QVERIFY(writeAll(env->fields.BaseName, content));
        // Compares the returned value with the row first and then with the store and the sink, so
        // the three accounts of one load cannot drift apart.
        const qb::LoadResult result = env->file.LoadBase();
        QCOMPARE(int(result.end), end);
        QCOMPARE(result.whole(), end == int(qb::LoadEnd::Whole));
        QCOMPARE(result.flagged, flagged);
        QCOMPARE(result.recordsWhole, recordsWhole);
        // failure is looked into only when it is set; a load without one counts as 0, the value
        // the rows use for "none".
        QCOMPARE(result.failure ? result.failure->number : 0, failure);
        // The result agrees with the store and with what was reported.
        int held = 0;
        // Counts through the whole store, so a flag left over from the old questions at 1, 2, 5 or
        // 30000 would make the sum too large.
        for (int n = 1; n <= qb::MaxQuest; ++n)
            held += env->store.isReady(n) ? 1 : 0;
        QCOMPARE(held, flagged);
        QCOMPARE(env->sink.failures.isEmpty(), failure == 0);
        // The last message must be the failure given in the result. The sink is known to hold one
        // at this point, because the check before it would have left the test otherwise.
        if (failure)
            QCOMPARE(env->sink.numbers().constLast(), failure);
    }

    // A failed load's count text holds the records of the lines read whole: a
    // line that holds the failing record does not count, not even the records
    // before the failing one on it.
    void failedLoadCountsWholeLines_data()
    {
        QTest::addColumn<int>("singleLines"); // lines of one record each, first
        QTest::addColumn<int>("onLastLine");  // records of the line that fails
        // Both rows come to 30001 records, one more than the store has numbers: 29999 + 2 and
        // 29998 + 3. The count text must then be 29999 and 29998, although number 30000 was
        // filled.
        QTest::newRow("two records on the last line") << qb::MaxQuest - 1 << 2;
        QTest::newRow("three records on the last line") << qb::MaxQuest - 2 << 3;
    }
    void failedLoadCountsWholeLines()
    {
        QFETCH(int, singleLines);
        QFETCH(int, onLastLine);
        const QByteArray one = "    \x01" + kv(QStringLiteral("в"), QuestText);
        QByteArray file = "Section Questions\r\n";
        for (int n = 0; n < singleLines; ++n)
            file += one + "\r\n";
        file += "    ";
        // mid(4) takes the indent off each further record. Left in, the spaces would follow the
        // text of the record before and be decoded as part of it.
        for (int n = 0; n < onLastLine; ++n)
            file += one.mid(4);
        file += "\r\nEnd Section\r\n";
        auto env = makeEnv();
        load(*env, file);
        QCOMPARE(env->sink.numbers(), QList<int>{qb::FailNo::IndexOutOfRange});
        QCOMPARE(env->store.QuestText[0], QString::number(singleLines));
        // The records of the failing line were read all the same, unflagged.
        QCOMPARE(env->store.QuestText[qb::MaxQuest], asText(kv(QStringLiteral("в"), QuestText)));
        QVERIFY(!env->store.isReady(1));
    }

    // What is no base is refused before a byte is read: the open never blocks,
    // 40 GB are never read, and a name that is no UTF-8 never opens the file
    // its usual decoding names.
    void hostilePathsAreRefused_data()
    {
        addHostileRows();
    }
    // HostilePaths.h supplies both the rows and the expected failure numbers. Whatever the path,
    // the outcome must be the same here: one message, a result of Not, an emptied store and the
    // old selection.
    void hostilePathsAreRefused()
    {
        // Holds the folder of the test paths and is declared first, so it outlives the environment
        // that loads from it.
        HostileFolder dir;
        QVERIFY(dir.isValid());
        const auto [path, failure] = fetchHostileCase(dir);
        auto env = makeEnv();
        dirty(*env);
        env->fields.BaseName = path;
        const qb::LoadResult result = env->file.LoadBase();
        QCOMPARE(env->sink.numbers(), QList<int>{failure});
        QCOMPARE(result.end, qb::LoadEnd::Not);
        QCOMPARE(result.failure->number, failure);
        QVERIFY(isFailureText(result.failure->text(), failure));
        QCOMPARE(env->store.QuestText[0], QStringLiteral("0"));
        QVERIFY(!env->store.isReady(1));
        QVERIFY(env->store.QuestText[1].isEmpty());
        QCOMPARE(env->fields.NumSelQuest, qint16(5));
    }

    // A load that runs out of memory says so and leaves an empty store.
    void allocationFailureIsReported()
    {
        auto env = makeEnv();
        dirty(*env);
        env->hooks.onBaseOpened = [] { throw std::bad_alloc(); };
        const QString path = m_dir.filePath(QStringLiteral("nomemory.qb0"));
        QVERIFY(writeAll(path, questionsSection({record(kQ1)})));
        env->fields.BaseName = path;
        const qb::LoadResult result = env->file.LoadBase();
        // The whole text is compared and not just the number, so the wording and the form with the
        // number in brackets are fixed here.
        QCOMPARE(env->sink.texts(), QStringList{QStringLiteral("Недостаточно памяти (№7).")});
        QCOMPARE(result.end, qb::LoadEnd::Not);
        QCOMPARE(env->store.QuestText[0], QStringLiteral("0"));
        QVERIFY(!env->store.isReady(1));
        QVERIFY(env->store.QuestText[1].isEmpty());
    }
};

// Starts the tests with a QCoreApplication and without a GUI, so they also run where there is no
// display. The moc output has to be included after it because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_GUILESS_MAIN(TestLoader)
#include "tst_loader.moc"
