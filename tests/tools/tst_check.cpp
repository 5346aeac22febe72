// qbtool check as users run it, and the line lengths it predicts for the writer;
// its spelling findings with the packaged dictionaries.

#include "base/BaseFile.h"
#include "check/CheckFixtures.h"
#include "spell/DamagedDictionary.h"
#include "spell/Speller.h"
#include "tools/BaseCheck.h"
#include "tools/BaseIo.h"
#include "tools/ToolRun.h"

#include "RefusedThreads.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::tool;
using namespace qb::test;

namespace {

// Runs the built qbtool check on bases written to a temporary folder and compares its exit status
// and its text or JSON output; one test instead sets the checker against the writer in this
// process. Expected lines carry a base's index where the output has its path, and the tests put
// the real path in. Expected spelling messages come from a Speller here, so this process and the
// tool must find the same dictionaries. Tests of broken dictionaries set DICPATH, which the child
// inherits, and compare the run with one without spelling. The status is 0 with no findings, 1
// with some, and 2 when a base or word list cannot be read.
QString writeBase(const QString& path, const QList<Question>& questions)
{
    auto disk = std::make_unique<BaseOnDisk>();
    fill(disk->store(), questions);
    const auto failure = disk->write(path);
    // Empty on success, so a caller comparing it with QString() gets the reason for a failed write
    // printed in the test log.
    return failure ? failure->text() : QString();
}

// Misspelt words in a base with no other finding (file 0), and in one with an
// empty answer (file 1).
const QList<Question> TyposOnly{
    {u"Какая карова даёт малако?"_s, u"Бурёнка"_s, u"Зорька"_s, u"карова"_s, u"Пеструшка"_s},
    q(u"Что открыл Амундсен?"_s),
    {u"Who wrote Hamlet?"_s, u"Shakspeare"_s, u"Dickens"_s, u"Tolstoy"_s, u"Twain"_s},
};
// The empty fourth answer is a finding of its own, so this base gives status 1 even when spelling
// is not checked; TyposOnly alone gives 0.
const QList<Question> TypoAndEmpty{
    {u"Где живёт карова?"_s, u"В хлеву"_s, u"В лесу"_s, u"В море"_s, QString()},
};

// The line's message for an unknown word with the library's own suggestions.
QString unknownWord(const QString& word)
{
    // Made at the first call, which comes from spelling_data, before any test here changes
    // DICPATH. It keeps its dictionaries and its cache for the rest of the run.
    static spell::Speller speller;
    const QStringList suggestions = speller.suggestions(word);
    QString text = u"неизвестное слово «"_s + word + u'»';
    // With no suggestions the bracketed part is left out altogether.
    if (!suggestions.isEmpty())
        text += u" (предложения: "_s + suggestions.join(u", "_s) + u')';
    return text;
}

// Sets DICPATH for the runs of one test, and back after it.
class DicPath
{
public:
    // The initialisers read the old value before the body overwrites it. Build the object before
    // the runs it is meant for, as QProcess hands the child the environment of that moment.
    explicit DicPath(const QString& folder)
        : m_saved(qgetenv("DICPATH")), m_had(qEnvironmentVariableIsSet("DICPATH"))
    {
        qputenv("DICPATH", QFile::encodeName(folder));
    }
    // Runs also when a failed check returns early from the test, so the prepared folder never
    // leaks into the next one.
    ~DicPath()
    {
        if (m_had)
            qputenv("DICPATH", m_saved);
        else
            qunsetenv("DICPATH");
    }

private:
    QByteArray m_saved;
    // Kept apart from the value, because an empty DICPATH and an unset one are both empty as bytes
    // but must be put back differently.
    bool m_had;
};

} // namespace

// Each data row calls its test anew in the same m_dir, so bases of the same name are overwritten
// from row to row. A test therefore writes its files before running the tool.
class TestCheck : public QObject
{
    Q_OBJECT

private slots:
    void lineLengthAgreesWithWriter_data();
    void lineLengthAgreesWithWriter();

    void command_data();
    void command();
    void partlyDecodableBase();
    void json();
    void manyCopies_data();
    void manyCopies();

    void spelling_data();
    void spelling();
    void spellingJson();
    void withoutDictionaryOnlyANote();
    void damagedDictionaryOneNote_data();
    void damagedDictionaryOneNote();
    void hostileWordList_data();
    void hostileWordList();

private:
    // Declared outside the slots section, so Qt Test does not run it as a test.
    QStringList writeSpellingBases();

private:
    QTemporaryDir m_dir;
};

// The check's idea of the line length must be the writer's: a question one
// character over the limit fails the save exactly where the check says so.
void TestCheck::lineLengthAgreesWithWriter_data()
{
    QTest::addColumn<QString>("unit"); // what the question text repeats
    QTest::addColumn<int>("units");
    QTest::addColumn<bool>("tooLong");
    // 4 spaces + 5 markers + 2 bytes a character: 16379 characters fit in all.
    const int fit = (MaxTextLength - 9) / 2 - 4; // four one-letter answers
    // With 16379 characters in all and four one-letter answers, fit is 16375. The next row adds a
    // single character and must be refused.
    QTest::newRow("at the limit") << u"я"_s << fit << false;
    QTest::newRow("one over") << u"я"_s << fit + 1 << true;
    // Counted by UTF-16 units this text would be twice as long, 32750, and far over the limit; as
    // single characters the pairs just fit.
    QTest::newRow("CR LF is one character") << u"\r\n"_s << fit << false;
    QTest::newRow("a surrogate pair is one character") << u"😀"_s << fit + 1 << true;
}

void TestCheck::lineLengthAgreesWithWriter()
{
    QFETCH(QString, unit);
    QFETCH(int, units);
    QFETCH(bool, tooLong);
    auto disk = std::make_unique<BaseOnDisk>();
    QuestionStore& store = disk->store();
    fill(store, {{unit.repeated(units), u"а"_s, u"б"_s, u"в"_s, u"г"_s}});

    BaseChecker checker;
    checker.check(store);
    const QStringList kinds = summary(checker.finish());
    // Looks for the length finding alone, so others the repeated text may cause do not matter.
    QCOMPARE(kinds.contains(u"0:1:length"_s), tooLong);
    // The same store goes to the writer, and both results are compared with one flag. If either
    // side changes its way of counting, a row fails.
    const auto failure = disk->write(m_dir.filePath(u"long.qb0"_s));
    QCOMPARE(failure.has_value(), tooLong);
}

// ---------------------------------------------------------------------------
// The command

void TestCheck::command_data()
{
    // The outer list holds the bases of one run, the inner one the questions of a base.
    QTest::addColumn<QList<QList<Question>>>("bases");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines"); // "N: text start" per finding, base index first
    QTest::newRow("clean") << QList<QList<Question>>{{q(u"А?"_s)}, {q(u"Б?"_s)}} << 0
                           << QStringList{};
    // Общий? and общий count as one question despite the capital and the question mark. The pair
    // gives one finding, at its first place, which names the other.
    QTest::newRow("repeat across files and an empty answer")
        << QList<QList<Question>>{{q(u"Общий?"_s), {u"Пусто?"_s, u"а"_s, u"б"_s, u"в"_s, u""_s}},
                                  {q(u"общий"_s)}}
        << 1 << QStringList{u"0:1: вопрос повторяется: 1:1"_s, u"0:2: пустой ответ 4"_s};
    QTest::newRow("three copies: one line naming the other two")
        << QList<QList<Question>>{{q(u"Тот же?"_s), q(u"Иной"_s)}, {q(u"иной"_s), q(u"тот же"_s)}}
        << 1 << QStringList{u"0:1: вопрос повторяется: 1:2"_s, u"0:2: вопрос повторяется: 1:1"_s};
}

void TestCheck::command()
{
    QFETCH(QList<QList<Question>>, bases);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    QStringList files;
    for (int i = 0; i < bases.size(); ++i) {
        // One arg call fills both marks, giving база 0.qb0 and база 1.qb1. The space and the
        // Cyrillic letters also go through the command line this way.
        files << m_dir.filePath(u"база %1.qb%1"_s.arg(i));
        QCOMPARE(writeBase(files.last(), bases[i]), QString());
    }
    const ToolRun r = runQbtool(QStringList{u"check"_s} + files);
    QCOMPARE(r.exitCode, exitCode);
    QStringList out = r.out.split(u'\n');
    // Splitting after the final line feed leaves an empty last entry. Taking it off first makes
    // the summary the next to come off, so that only findings remain in out.
    QCOMPARE(out.takeLast(), QString()); // every line ends
    const QString last = out.takeLast();
    QVERIFY2(last.startsWith(u"Проверено баз: %1, вопросов: "_s.arg(bases.size())),
             qPrintable(last));
    QVERIFY(last.endsWith(u"замечаний: "_s + QString::number(lines.size())));
    // Real file names in place of the indexes.
    QStringList expected;
    // A copy, since replace changes the string in place.
    for (QString line : lines) {
        // An index is replaced just at the start of the line or after a colon and a space, so
        // question numbers are left alone. In 0:1: вопрос повторяется: 1:1 the first 0 and the 1
        // after the space become paths, while both question numbers stay.
        for (int i = 0; i < files.size(); ++i)
            line.replace(QRegularExpression(u"(^|: )%1:"_s.arg(i)), u"\\1"_s + files[i] + u':');
        expected << line;
    }
    QCOMPARE(out, expected);
}

// A record that does not decode: what comes before it is checked, the count
// text (the file's record count) no longer matches, and the file is reported
// unreadable at that record.
void TestCheck::partlyDecodableBase()
{
    const QString file = m_dir.filePath(u"broken.qb0"_s);
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Section Questions\r\n"
            "    \x01\x02\x03\x04\x05\r\n"
            "    \x01\xff\xff\x02\x03\x04\x05\r\n"
            "End Section\r\n");
    // Closing flushes QFile's buffer; the child would otherwise find the file still empty or cut
    // short.
    f.close();
    const QString missing = m_dir.filePath(u"missing.qb0"_s);
    const ToolRun r = runQbtool({u"check"_s, file, missing});
    // Status 2 outranks the 1 that the count finding alone would give.
    QCOMPARE(r.exitCode, 2);
    // Number 0 stands for the file as a whole, while the unreadable record is reported under its
    // own number, 2.
    QVERIFY2(r.out.contains(file + u":0: счётчик вопросов «2» не совпадает"_s), qPrintable(r.out));
    QVERIFY2(r.out.contains(file + u":2: не читается: "_s), qPrintable(r.out));
    QVERIFY2(r.out.contains(missing + u":0: не читается: Файл не найден (№53)."_s),
             qPrintable(r.out));
    // The half-read base counts as unread along with the missing one, and the failure of the first
    // does not keep the second from being reported.
    QVERIFY(r.out.contains(u"не прочитано файлов: 2"_s));
}

void TestCheck::json()
{
    const QString a = m_dir.filePath(u"a.qb1"_s);
    const QString b = m_dir.filePath(u"b.qb2"_s);
    // The second question has да and Да among its answers: they differ by a capital alone and give
    // the finding of kind answers.
    QCOMPARE(writeBase(a, {q(u"Повтор"_s), {u"Ответы"_s, u"да"_s, u"Да"_s, u"нет"_s, u"не"_s}}),
             QString());
    QCOMPARE(writeBase(b, {q(u"повтор?"_s)}), QString());
    const ToolRun r = runQbtool({u"check"_s, u"--json"_s, a, b});
    QCOMPARE(r.exitCode, 1);
    QJsonParseError error;
    const QJsonObject doc = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
    // A text that does not parse gives an empty object, so this check tells broken JSON from JSON
    // without findings.
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray findings = doc[u"findings"_s].toArray();
    QCOMPARE(findings.size(), 2);
    const QJsonObject first = findings[0].toObject();
    QCOMPARE(first[u"file"_s].toString(), a);
    QCOMPARE(first[u"number"_s].toInt(), 1);
    QCOMPARE(first[u"kind"_s].toString(), u"repeat"_s);
    // Compared as a whole array: the other copy and nothing else, so the finding does not list its
    // own place.
    QCOMPARE(first[u"others"_s].toArray(),
             (QJsonArray{QJsonObject{{u"file"_s, b}, {u"number"_s, 1}}}));
    QCOMPARE(findings[1].toObject()[u"kind"_s].toString(), u"answers"_s);
    // Three questions are two from the first base and one from the second. Object comparison does
    // not depend on the order of the keys.
    QCOMPARE(doc[u"summary"_s].toObject(),
             (QJsonObject{
                 {u"bases"_s, 2}, {u"questions"_s, 3}, {u"findings"_s, 2}, {u"unreadable"_s, 0}}));
    QCOMPARE(doc[u"bases"_s].toArray().size(), 2);
}

// Thousands of copies of a question: one finding naming every other copy once,
// as text and as JSON (each copy named once per copy would be millions).
void TestCheck::manyCopies_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("text") << false;
    QTest::newRow("json") << true;
}

void TestCheck::manyCopies()
{
    QFETCH(bool, json);
    // If each copy named all the others, there would be 5000 × 4999 places, about 25 million.
    constexpr int Copies = 5000;
    QList<Question> questions;
    for (int i = 0; i < Copies; ++i)
        questions << q(u"Копия вопроса"_s, i);
    const QString file = m_dir.filePath(u"copies.qb3"_s);
    QCOMPARE(writeBase(file, questions), QString());
    const ToolRun r = runQbtool(json ? QStringList{u"check"_s, u"--json"_s, file}
                                     : QStringList{u"check"_s, file});
    QCOMPARE(r.exitCode, 1);
    // Both forms of output are reduced to the bare question numbers, so one comparison at the end
    // serves both rows.
    QStringList named;
    if (json) {
        const QJsonArray findings =
            QJsonDocument::fromJson(r.out.toUtf8()).object()[u"findings"_s].toArray();
        QCOMPARE(findings.size(), 1);
        QCOMPARE(findings[0].toObject()[u"number"_s].toInt(), 1);
        for (const auto& other : findings[0].toObject()[u"others"_s].toArray())
            named << QString::number(other.toObject()[u"number"_s].toInt());
    } else {
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        // One finding and the summary; SkipEmptyParts has removed the entry after the last line
        // feed.
        QCOMPARE(lines.size(), 2);
        const QString prefix = file + u":1: вопрос повторяется: "_s;
        QVERIFY(lines[0].startsWith(prefix));
        // Places are divided by a comma and a space. The number is what follows the last colon of
        // a place, whatever the path before it holds.
        for (const QString& place : lines[0].mid(prefix.size()).split(u", "_s))
            named << place.section(u':', -1);
        QVERIFY(lines[1].endsWith(u"замечаний: 1"_s));
    }
    QStringList expected;
    // Starts at 2, as the finding stands at question 1. The comparison also asks for rising order
    // with no number missing or doubled.
    for (int n = 2; n <= Copies; ++n)
        expected << QString::number(n);
    QCOMPARE(named, expected);
}

// ---------------------------------------------------------------------------
// Spelling

QStringList TestCheck::writeSpellingBases()
{
    // The order matters: the index at the start of an expected line picks the path from this list.
    const QStringList files{m_dir.filePath(u"опечатки.qb0"_s), m_dir.filePath(u"пусто.qb1"_s)};
    // QVERIFY leaves its function with a bare return, which a function returning a list cannot
    // have; qFatal ends the run instead.
    if (!writeBase(files[0], TyposOnly).isEmpty() || !writeBase(files[1], TypoAndEmpty).isEmpty())
        qFatal("cannot write the spelling bases");
    return files;
}

void TestCheck::spelling_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("wordList"); // "": none given
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines"); // base index first, as in command()
    QTest::addColumn<bool>("refused");      // the system gives qbtool no thread
    // The typos of both bases go unmentioned, and the empty answer alone gives the status of 1.
    QTest::newRow("without --spelling: as ever")
        << QStringList{} << QString() << 1 << QStringList{u"1:1: пустой ответ 4"_s} << false;
    QTest::newRow("without --spelling, threads refused")
        << QStringList{} << QString() << 1 << QStringList{u"1:1: пустой ответ 4"_s} << true;
    // One line a question and word, each word once a question, after the
    // question's other findings; English words too.
    const QStringList typos{u"0:1: "_s + unknownWord(u"карова"_s),
                            u"0:1: "_s + unknownWord(u"малако"_s),
                            u"0:3: "_s + unknownWord(u"Shakspeare"_s), u"1:1: пустой ответ 4"_s,
                            u"1:1: "_s + unknownWord(u"карова"_s)};
    QTest::newRow("--spelling") << QStringList{u"--spelling"_s} << QString() << 1 << typos << false;
    // Same lines in the same order as the row before: having no helper threads may cost time but
    // must not change the output.
    QTest::newRow("--spelling, threads refused")
        << QStringList{u"--spelling"_s} << QString() << 1 << typos << true;
    // A probable name is said only when asked for, as a line of its own kind.
    QStringList names = typos;
    // Index 2 falls after the two lines of question 1 and before that of question 3, as findings
    // follow the question numbers. The row passes --names alone and still expects the typos, so
    // that option turns the spelling check on by itself.
    names.insert(2, u"0:2: возможно, имя или название «Амундсен»"_s);
    QTest::newRow("--names") << QStringList{u"--names"_s} << QString() << 1 << names << false;
    // малако and Shakspeare come off the list, while карова is still reported in both bases. No
    // other option is given, so --dictionary is enough to start the check.
    QTest::newRow("--dictionary: its words are known, and it checks spelling")
        << QStringList{} << u"малако\nShakspeare\n"_s << 1
        << QStringList{u"0:1: "_s + unknownWord(u"карова"_s), u"1:1: пустой ответ 4"_s,
                       u"1:1: "_s + unknownWord(u"карова"_s)}
        << false;
    // The list has a byte order mark, Windows line ends and no line end after the last word. Were
    // the mark left on the first word, карова would still be reported.
    QTest::newRow("a word list with every word: no spelling findings")
        << QStringList{u"--spelling"_s} << u"\uFEFFкарова\r\nмалако\r\nShakspeare"_s << 1
        << QStringList{u"1:1: пустой ответ 4"_s} << false;
}

void TestCheck::spelling()
{
    QFETCH(QStringList, options);
    QFETCH(QString, wordList);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    QFETCH(bool, refused);
    const QStringList files = writeSpellingBases();
    QStringList args = QStringList{u"check"_s} + options;
    if (!wordList.isEmpty()) {
        const QString list = m_dir.filePath(u"мои слова.txt"_s);
        QVERIFY(putFileBytes(list, wordList.toUtf8()));
        args << u"--dictionary"_s << list;
    }
    // A status apart from the 0, 1 and 2 these tests expect of qbtool, so it can only mean that
    // the preparation in the child failed.
    constexpr int NoRefusal = 125;
    // Runs in the child between fork and exec, where only calls safe after a fork are allowed.
    // Hence _exit, which skips the exit handlers and buffers copied from the parent. It still
    // counts as a normal end, so runQbtool passes the status on.
    const ToolRun r = runQbtool(args + files, [refused] {
        if (refused && !refuseThreadsInChild())
            ::_exit(NoRefusal);
    });
    // A system that does not let the limit be set says nothing about qbtool, so the row is skipped
    // and not failed.
    if (r.exitCode == NoRefusal)
        QSKIP("threads cannot be refused here");
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, exitCode);
    QStringList expected;
    // The index is a single digit: 0:1: … becomes the path of the first base followed by :1: ….
    // Unlike in command(), no line here names a second base, so no pattern is needed.
    for (QString line : lines)
        expected << files[line.left(1).toInt()] + line.mid(1);
    // Four questions are three and one. The empty entry after the summary stands for the final
    // line feed, so a missing one fails the comparison.
    expected << u"Проверено баз: 2, вопросов: 4; замечаний: "_s + QString::number(lines.size())
             << QString();
    QCOMPARE(r.out.split(u'\n'), expected);
}

void TestCheck::spellingJson()
{
    const QStringList files = writeSpellingBases();
    const ToolRun r = runQbtool(QStringList{u"check"_s, u"--json"_s, u"--spelling"_s} + files);
    QCOMPARE(r.exitCode, 1);
    const QJsonObject doc = QJsonDocument::fromJson(r.out.toUtf8()).object();
    const QJsonArray findings = doc[u"findings"_s].toArray();
    // The same five findings as in the --spelling row: карова, малако, Shakspeare, the empty
    // answer and карова again.
    QCOMPARE(findings.size(), 5);
    const QJsonObject first = findings[0].toObject();
    QCOMPARE(first[u"file"_s].toString(), files[0]);
    QCOMPARE(first[u"number"_s].toInt(), 1);
    QCOMPARE(first[u"kind"_s].toString(), u"spelling"_s);
    QCOMPARE(first[u"word"_s].toString(), u"карова"_s);
    // The message is the text form's line without its file and number.
    QCOMPARE(first[u"message"_s].toString(), unknownWord(u"карова"_s));
    QStringList suggestions;
    for (const auto& s : first[u"suggestions"_s].toArray())
        suggestions << s.toString();
    QVERIFY2(suggestions.contains(u"корова"_s), qPrintable(suggestions.join(u", "_s)));
    // Order counts as well: the array must match what the library gives a new Speller.
    QCOMPARE(suggestions, spell::Speller().suggestions(u"карова"_s));
    QCOMPARE(findings[2].toObject()[u"word"_s].toString(), u"Shakspeare"_s);
    // The other kinds keep their shape.
    const QJsonObject empty = findings[3].toObject();
    // Spelling keys are absent from other kinds, not present with empty values, so a reader of the
    // JSON can test for the key.
    QCOMPARE(empty[u"kind"_s].toString(), u"empty"_s);
    QVERIFY(!empty.contains(u"word"_s));
    QVERIFY(!empty.contains(u"suggestions"_s));
    QCOMPARE(doc[u"summary"_s].toObject()[u"findings"_s].toInt(), 5);

    // With --names the probable name is a finding of its own kind.
    const ToolRun n = runQbtool(QStringList{u"check"_s, u"--json"_s, u"--names"_s} + files);
    const QJsonArray all =
        QJsonDocument::fromJson(n.out.toUtf8()).object()[u"findings"_s].toArray();
    // One more than before: the name goes in at index 2, ahead of question 3.
    QCOMPARE(all.size(), 6);
    const QJsonObject name = all[2].toObject();
    QCOMPARE(name[u"kind"_s].toString(), u"name"_s);
    QCOMPARE(name[u"number"_s].toInt(), 2);
    QCOMPARE(name[u"word"_s].toString(), u"Амундсен"_s);
    QCOMPARE(name[u"message"_s].toString(), u"возможно, имя или название «Амундсен»"_s);
    QVERIFY(!name.contains(u"suggestions"_s));
}

// A dictionary that does not load (here one without its word count) is as no
// dictionary: one note on stderr, and the output and status of a check without
// spelling.
void TestCheck::withoutDictionaryOnlyANote()
{
    const QString folder = m_dir.filePath(u"broken dictionaries"_s);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(putFileBytes(folder + u"/ru_RU.aff"_s, "SET UTF-8\n"));
    QVERIFY(putFileBytes(folder + u"/ru_RU.dic"_s, "корова\n"));
    const QString file = m_dir.filePath(u"только опечатки.qb0"_s);
    QCOMPARE(writeBase(file, TyposOnly), QString());
    // In force until the test returns, so the runs with and without spelling see the same folder
    // and differ by the option alone.
    const DicPath dicPath(folder);
    const ToolRun without = runQbtool({u"check"_s, file});
    const ToolRun with = runQbtool({u"check"_s, u"--spelling"_s, file});
    QCOMPARE(without.exitCode, 0);
    QCOMPARE(with.exitCode, 0);
    // Compared by hand so that a failure prints both outputs one above the other.
    QVERIFY2(with.out == without.out, qPrintable(with.out + u"\n---\n"_s + without.out));
    QCOMPARE(with.err.count(u'\n'), 1);
    QVERIFY2(with.err.contains(u"hunspell-ru"_s) && with.err.contains(u"hunspell-en-us"_s),
             qPrintable(with.err));
    // A reader of the JSON must not notice the broken dictionary either: same status and same text
    // as without the option.
    const ToolRun json = runQbtool({u"check"_s, u"--json"_s, u"--spelling"_s, file});
    QCOMPARE(json.exitCode, 0);
    QCOMPARE(json.out, runQbtool({u"check"_s, u"--json"_s, file}).out);
}

// A dictionary that makes Hunspell throw while suggesting: the check ends as
// without spelling, and says once which file is damaged.
void TestCheck::damagedDictionaryOneNote_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("lines") << QStringList{};
    QTest::newRow("names") << QStringList{u"--names"_s};
    QTest::newRow("JSON") << QStringList{u"--json"_s};
}

void TestCheck::damagedDictionaryOneNote()
{
    QFETCH(QStringList, options);
    const QString folder = m_dir.filePath(u"damaged dictionary"_s);
    // The fixture is made from the installed Russian dictionary, so without that package the test
    // cannot run.
    if (!qb::testing::makeDamagedDictionary(folder))
        QFAIL("the test needs the hunspell-ru package (scripts/deps.sh)");
    const QString file = m_dir.filePath(u"открытия.qb0"_s);
    // The first question has an empty fourth answer, so the two outputs compared below hold a real
    // finding and not just a summary.
    QCOMPARE(writeBase(file, {{u"Какая экспедиция открыла Антарктиду?"_s, u"Беллинсгаузена"_s,
                               u"Кука"_s, u"Скотта"_s, QString()},
                              {u"Кого любила Анна Каренина?"_s, u"Вронского"_s, u"Каренина"_s,
                               u"Левина"_s, u"Облонского"_s}}),
             QString());
    const DicPath dicPath(folder);
    const ToolRun with =
        runQbtool(QStringList{u"check"_s, u"--spelling"_s} + options + QStringList{file});
    // contains gives 0 or 1, which mid takes as the number of entries to skip: --names is dropped
    // and --json is kept. The reference run must do without --names, since that option checks
    // spelling by itself.
    const ToolRun without = runQbtool(
        QStringList{u"check"_s} + options.mid(options.contains(u"--names"_s)) + QStringList{file});
    QCOMPARE(with.exitCode, without.exitCode);
    QVERIFY(!without.out.isEmpty()); // the empty answer
    QVERIFY2(with.out == without.out, qPrintable(with.out + u"\n---\n"_s + without.out));
    // One line for the whole run, however many words bring up the damage; the next check wants the
    // full path of the .dic in it.
    QCOMPARE(with.err.count(u'\n'), 1);
    QVERIFY2(with.err.contains(folder + u"/ru_RU.dic"_s), qPrintable(with.err));
}

// A word list that is no file is refused at once, by its name, and nothing is
// checked.
void TestCheck::hostileWordList_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << u"missing"_s;
    QTest::newRow("FIFO") << u"fifo"_s;
    QTest::newRow("folder") << u"folder"_s;
}

void TestCheck::hostileWordList()
{
    QFETCH(QString, kind);
    // For the missing kind nothing is created, so the path simply leads nowhere.
    const QString path = m_dir.filePath(u"list-"_s + kind);
    if (kind == u"fifo"_s)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == u"folder"_s)
        QVERIFY(QDir().mkpath(path));
    const QStringList files = writeSpellingBases();
    // If the tool opened the FIFO plainly, it would wait for a writer until runQbtool kills it,
    // and the status would then be -1 instead of 2.
    const ToolRun r = runQbtool({u"check"_s, u"--dictionary"_s, path, files[0]});
    QCOMPARE(r.exitCode, 2);
    // Nothing on the standard output, not even a summary: the list is refused before any base is
    // checked.
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.startsWith(u"qbtool check: "_s + path + u": словарь: "_s), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TestCheck)
#include "tst_check.moc"
