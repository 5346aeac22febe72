/*
 * Runs the qbtool program as a child process and judges it by exit code, standard output, standard
 * error and the files it leaves. Most tests write an input into a fresh temporary folder, start
 * the tool through runTool, and read the result back with a second command or as raw bytes. Broken
 * bases are put together by hand, byte by byte, since import would not write them. Exit code 2
 * stands for refused input or a wrong call in these tests, 1 for a file that cannot be read or
 * written, except that check answers 2 for an unreadable base.
 */
#include "base/BaseFile.h"
#include "base/SizeText.h"

#include "HostilePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The exit code starts at -1, which no test expects, so a run that did not end normally fails the
// first comparison of its code.
struct Result
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the program, waits for its end and collects both streams. Only a normal exit fills the
// result: a program that does not start, crashes or runs past the time limit gives -1 and empty
// streams. The tests compare the exit code first for that reason.
Result runTool(const QStringList& args, const QString& stdinFile = QString(),
               const QString& program = QStringLiteral(QBTOOL_PATH))
{
    QProcess process;
    if (!stdinFile.isEmpty())
        process.setStandardInputFile(stdinFile);
    // Starts from the full environment of the test, so the child still finds its libraries, and
    // changes just the locale. infoPrintsEachFile formats its sizes with QLocale::c() and depends
    // on this.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A fixed locale for the size texts; UTF-8 output must not depend on it.
    env.insert(u"LC_ALL"_s, u"C"_s);
    env.insert(u"LANG"_s, u"C"_s);
    process.setProcessEnvironment(env);
    process.start(program, args);
    Result r;
    // Two minutes leave room for the 30000 question bases and still end a hang. When the time runs
    // out, the QProcess destructor kills the child.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = process.exitCode();
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

// The bytes a name read by nameFromNative stands for: a lone surrogate is the
// byte it kept.
QByteArray nativeBytes(const QString& name)
{
    QByteArray raw;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // A surrogate pair has to be converted as a whole, since either half alone is no valid
        // character; the extra step then passes over the second half.
        if (name[i].isHighSurrogate() && i + 1 < name.size()) {
            raw += name.mid(i, 2).toUtf8();
            ++i;
        } else if (name[i].isLowSurrogate()) {
            // The byte sits in the low part of the surrogate: 0xDCFF - 0xDC00 gives 0xFF.
            // Converting it with toUtf8 would put a replacement in its place.
            raw += char(name[i].unicode() - 0xDC00);
        } else {
            raw += QString(name[i]).toUtf8();
        }
    }
    return raw;
}

// qbtool COMMAND PATH REST..., PATH handed over as those bytes through the
// shell: QProcess would pass a name that is no UTF-8 as another one.
Result runToolOn(const QString& command, const QString& path, const QStringList& rest = {})
{
#ifdef Q_OS_WIN
    // Names are UTF-16 there and reach the program as they are.
    return runTool(QStringList{command, path} + rest);
#endif
    // Every byte becomes an octal escape, so quotes, spaces and percent signs in a name mean
    // nothing to the shell or to printf. Byte 0xD0 becomes \320 and a slash \57; the short form is
    // unambiguous because a backslash or the closing quote follows it. The cast keeps bytes above
    // 127 from turning negative.
    QString octal;
    for (const char byte : nativeBytes(path))
        octal += u'\\' + QString::number(static_cast<unsigned char>(byte), 8);
    // After -c and the script, the first argument is $0, here the tool, and the next is $1, the
    // command. The shift drops the command, so "$@" holds just the rest. exec puts the tool in
    // place of the shell, and the exit code that runTool sees is the tool's own.
    const QString script =
        u"p=$(printf '"_s + octal + u"'); c=$1; shift; exec \"$0\" \"$c\" \"$p\" \"$@\""_s;
    return runTool(QStringList{u"-c"_s, script, QStringLiteral(QBTOOL_PATH), command} + rest,
                   QString(), u"/bin/sh"_s);
}

// A file that cannot be opened gives the same empty array as an empty file, so a test that must
// tell them apart checks for existence as well.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed check marks the test as failed but returns only from this helper; the caller goes on.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Builds one question in the order import takes and dump gives: the text at index 0, then the four
// answers at 1 to 4.
QJsonArray question(const QString& text, const QString& a0, const QString& a1, const QString& a2,
                    const QString& a3)
{
    return QJsonArray{text, a0, a1, a2, a3};
}

QByteArray json(const QJsonObject& o)
{
    return QJsonDocument(o).toJson();
}

// Encodes like the codec but without randomness: every group is 6, 6, ... and
// the rest, which loads back to the same text.
QByteArray plainEncode(const QString& text, int parts)
{
    QByteArray out;
    for (const QChar c : text) {
        const int code = qb::TextCodec::codeOf(c);
        for (int i = 1; i < parts; ++i)
            out += char(6);
        out += char(code - 6 * (parts - 1));
    }
    return out;
}

// Makes one line of the Questions section. Byte 1 comes before the question text and bytes 2 to 5
// before the four answers. The filler 6 in plainEncode is none of these five, so it cannot be
// taken for the start of a field.
QByteArray record(const QStringList& five)
{
    QByteArray line = "    \x01" + plainEncode(five[0], qb::Parts::QuestText);
    for (int i = 1; i < 5; ++i)
        line += char(1 + i) + plainEncode(five[i], qb::Parts::Answer);
    return line + "\r\n";
}

// One good question to put after a broken section. dumpFailures looks for «Москва», its first
// answer, to show that loading went on past the fault.
const QByteArray validQuestions =
    "Section Questions\r\n" +
    record({u"Столица России?"_s, u"Москва"_s, u"Казань"_s, u"Тверь"_s, u"Омск"_s}) +
    "End Section\r\n\r\n";

} // namespace

class TestQbtool : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Imports `input` into a new file and returns its path.
    QString importBase(const QByteArray& input, const QString& name)
    {
        const QString in = path(name + u".json"_s);
        const QString out = path(name);
        writeBytes(in, input);
        const Result r = runTool({u"import"_s, in, out});
        if (r.exitCode != 0)
            qWarning() << "import failed:" << r.exitCode << r.err;
        return r.exitCode == 0 ? out : QString();
    }

    // Import of `input` fails with exit 2 and a message holding `message`,
    // writes no file and leaves an existing base as it was.
    void checkImportRefused(const QByteArray& input, const QByteArray& message)
    {
        const QString in = path(u"in.json"_s);
        const QString out = path(u"out.qb0"_s);
        writeBytes(in, input);

        Result r = runTool({u"import"_s, in, out});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.startsWith("qbtool import: "), r.err.constData());
        QVERIFY2(r.err.contains(message), r.err.constData());
        QVERIFY(!QFileInfo::exists(out));

        // The content need not be a readable base: the point is that its bytes are the same after
        // the refused import.
        writeBytes(out, "old base\r\n");
        r = runTool({u"import"_s, in, out});
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(readBytes(out), QByteArray("old base\r\n"));
        // Hidden files are listed too, so a temporary file left beside the output would show up
        // here.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{u"in.json"_s, u"out.qb0"_s}));
    }

private slots:
    // QtTest calls this before every test function and every data row, so each starts in an empty
    // folder. Assigning the new folder destroys the old object, which removes the files of the row
    // before.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void importThenDump_data();
    void importThenDump();
    void zeroInfoLeavesOutTheSection_data();
    void zeroInfoLeavesOutTheSection();
    void badImportWritesNothing_data();
    void badImportWritesNothing();
    void importIsStrictJson_data();
    void importIsStrictJson();
    void importShapeSaysWhere_data();
    void importShapeSaysWhere();
    void importRefusesEndlessInput_data();
    void importRefusesEndlessInput();
    void importWarnsAboutReplacedCharacters();
    void importWriteFailure();
    void dumpFailures_data();
    void dumpFailures();
    void hostilePathsAreRefused_data();
    void hostilePathsAreRefused();
    void infoPrintsEachFile();
    void infoReportsFailedFiles();
    void commandLine_data();
    void commandLine();
    void sampleIsDeterministic();
};

void TestQbtool::importThenDump_data()
{
    QTest::addColumn<QJsonObject>("input");

    const QJsonObject fullInfo{
        {u"Author"_s, u"Пётр Ильич «Петя» Чайковский"_s},
        {u"Compositor"_s, u"Наборщица Ёлкина"_s},
        {u"Description"_s, u"Вопросы — про всё: \"кавычки\", \\ и №5"_s},
        {u"Year"_s, u"1999"_s},
        {u"Site"_s, u"http://пример.рф/база?x=1&y=2"_s},
        {u"Version"_s, u"9.99"_s},
    };
    const QJsonArray russian{
        question(u"Какой город — столица России, «сердце» страны?"_s, u"Москва"_s,
                 u"Санкт-Петербург"_s, u"Ёшкар-Ола"_s, u"Новгород"_s),
        question(u"Сколько будет 2 + 2 * 2?"_s, u"6"_s, u"8"_s, u"4"_s, u"№ 10!"_s),
        question(u"ЪЫЬЭЮЯ ъыьэюя ёЁ"_s, u"\"a\" \\ b"_s, u"a'b"_s, u"Ё"_s, u"ё"_s),
    };
    // The count of "77" and the Version of "9.99" are both wrong on purpose of the check: three
    // questions must come back as "3", and Version as the editor's own text.
    QTest::newRow("russian info and questions")
        << QJsonObject{{u"count"_s, u"77"_s}, {u"info"_s, fullInfo}, {u"questions"_s, russian}};
    QTest::newRow("information only") << QJsonObject{
        {u"info"_s, QJsonObject{{u"Year"_s, u"2001"_s}}}, {u"questions"_s, QJsonArray()}};
    QTest::newRow("no information, questions") << QJsonObject{{u"questions"_s, russian}};
    // Five empty strings are still a question. It has to be counted and keep its place before the
    // second one.
    QTest::newRow("empty question and empty info") << QJsonObject{
        {u"info"_s, QJsonObject()},
        {u"questions"_s, QJsonArray{question({}, {}, {}, {}, {}),
                                    question(u"Б"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s)}}};
    QJsonArray full;
    // The largest base allowed. Each question carries its number in the text and in the first
    // answer, so a lost, swapped or shifted one makes the arrays differ.
    for (int n = 1; n <= qb::MaxQuest; ++n) {
        const QString t = QString::number(n);
        full.append(question(u"Вопрос "_s + t, t, u"б"_s, u"в"_s, u"г"_s));
    }
    QTest::newRow("30000 questions")
        << QJsonObject{{u"info"_s, QJsonObject{{u"Author"_s, u"Я"_s}}}, {u"questions"_s, full}};
}

// What goes in comes out again: numbered in order, count and Version set by the
// tool, every Russian character intact.
void TestQbtool::importThenDump()
{
    QFETCH(QJsonObject, input);
    const QString base = importBase(json(input), u"base.qb0"_s);
    QVERIFY(!base.isEmpty());

    const Result r = runTool({u"dump"_s, base});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QByteArray());
    QJsonParseError error;
    // A parse failure gives an empty object, and the error is checked before anything is read from
    // it.
    const QJsonObject dumped = QJsonDocument::fromJson(r.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);

    const QJsonArray questions = input.value(u"questions"_s).toArray();
    QCOMPARE(dumped.value(u"count"_s).toString(), QString::number(questions.size()));
    // Compares the arrays whole, so the order of the questions and of the answers within each has
    // to survive as well.
    QCOMPARE(dumped.value(u"questions"_s).toArray(), questions);

    const QJsonObject in = input.value(u"info"_s).toObject();
    const QJsonObject out = dumped.value(u"info"_s).toObject();
    bool anyInfo = false;
    // Version is left out of this list because the input's value is not kept. The default
    // "missing" separates a key that dump left out from one it printed as empty: both would
    // otherwise read as an empty string.
    for (const char* key : {"Author", "Compositor", "Description", "Year", "Site"}) {
        const QString k = QLatin1StringView(key);
        QCOMPARE(out.value(k).toString(u"missing"_s), in.value(k).toString());
        anyInfo = anyInfo || !in.value(k).toString().isEmpty();
    }
    // Without information the version line stands outside any section and is
    // not read back.
    QCOMPARE(out.value(u"Version"_s).toString(u"missing"_s),
             anyInfo ? qb::editorVersionText() : QString());
    // QJsonObject returns its keys sorted, so this list is in alphabetical order and also shows
    // that dump adds no other key.
    QCOMPARE(dumped.keys(), (QStringList{u"count"_s, u"info"_s, u"questions"_s}));
}

// The first line of the file tells the two cases apart: with information the section header comes
// first, without it a bare Version line. A Version in the input does not count as information, but
// a single filled Year or Site is enough.
void TestQbtool::zeroInfoLeavesOutTheSection_data()
{
    QTest::addColumn<QJsonObject>("info");
    QTest::addColumn<QByteArray>("firstLine");

    QTest::newRow("all empty") << QJsonObject{{u"Author"_s, QString()},
                                              {u"Compositor"_s, QString()},
                                              {u"Description"_s, QString()},
                                              {u"Year"_s, QString()},
                                              {u"Site"_s, QString()}}
                               << QByteArray("    Version=");
    QTest::newRow("only Version") << QJsonObject{{u"Version"_s, u"1.00.0"_s}}
                                  << QByteArray("    Version=");
    QTest::newRow("only Year") << QJsonObject{{u"Year"_s, u"2020"_s}}
                               << QByteArray("Section Informations\r\n");
    QTest::newRow("only Site") << QJsonObject{{u"Site"_s, u"сайт"_s}}
                               << QByteArray("Section Informations\r\n");
}

void TestQbtool::zeroInfoLeavesOutTheSection()
{
    QFETCH(QJsonObject, info);
    QFETCH(QByteArray, firstLine);
    const QString base = importBase(
        json({{u"info"_s, info},
              {u"questions"_s, QJsonArray{question(u"В"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s)}}}),
        u"base.qb1"_s);
    QVERIFY(!base.isEmpty());
    // Looks at the raw bytes, because a dump would give empty fields either way and could not show
    // whether the section was written.
    QVERIFY2(readBytes(base).startsWith(firstLine), readBytes(base).left(40).constData());
}

void TestQbtool::badImportWritesNothing_data()
{
    QTest::addColumn<QByteArray>("input");

    // Wraps a questions value in an otherwise good document, so the row fails for that value
    // alone. The return type is spelled out because joining byte arrays may give a builder that
    // refers to temporaries.
    const auto withQuestions = [](const QByteArray& questions) -> QByteArray {
        return "{\"info\": {}, \"questions\": " + questions + "}";
    };
    QTest::newRow("empty input") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("Section Questions");
    QTest::newRow("truncated") << QByteArray("{\"questions\": [[\"a\", \"b\"");
    QTest::newRow("array at the top") << QByteArray("[]");
    QTest::newRow("string at the top") << QByteArray("\"questions\"");
    QTest::newRow("no questions") << QByteArray("{\"info\": {}}");
    QTest::newRow("questions an object") << withQuestions("{}");
    QTest::newRow("question a string") << withQuestions("[\"a\"]");
    QTest::newRow("four strings") << withQuestions("[[\"a\",\"b\",\"c\",\"d\"]]");
    QTest::newRow("six strings") << withQuestions("[[\"a\",\"b\",\"c\",\"d\",\"e\",\"f\"]]");
    QTest::newRow("number in a question") << withQuestions("[[\"a\",1,\"c\",\"d\",\"e\"]]");
    QTest::newRow("null in a question") << withQuestions("[[\"a\",\"b\",null,\"d\",\"e\"]]");
    QTest::newRow("bad second question")
        << withQuestions("[[\"a\",\"b\",\"c\",\"d\",\"e\"], [\"a\",\"b\",\"c\",\"d\"]]");
    QTest::newRow("info an array") << QByteArray("{\"info\": [], \"questions\": []}");
    QTest::newRow("info number") << QByteArray("{\"info\": {\"Year\": 2020}, \"questions\": []}");
    QTest::newRow("info misspelt")
        << QByteArray("{\"info\": {\"Autor\": \"Я\"}, \"questions\": []}");
    QTest::newRow("unknown top key") << QByteArray("{\"question\": [], \"questions\": []}");

    // The loop starts at 0 and includes MaxQuest, so it makes 30001 questions, one more than
    // importThenDump shows to be accepted.
    QByteArray tooMany = "[";
    for (int n = 0; n <= qb::MaxQuest; ++n)
        tooMany += n == 0 ? "[\"q\",\"a\",\"b\",\"c\",\"d\"]" : ",[\"q\",\"a\",\"b\",\"c\",\"d\"]";
    QTest::newRow("30001 questions") << withQuestions(tooMany + "]");
}

void TestQbtool::badImportWritesNothing()
{
    QFETCH(QByteArray, input);
    // An empty message is contained in every text, so these rows check the refusal and the
    // untouched files but not the wording.
    checkImportRefused(input, QByteArray());
}

// JSON as RFC 8259 has it, and each key once: a message saying where, exit 2,
// and no file written or changed.
void TestQbtool::importIsStrictJson_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("where"); // the position the message names

    const QByteArray q = R"(["a","b","c","d","e"])";
    // Columns count from 1. The first array closes at column 36 and the comma is at 37, so 38 is
    // the opening quote of the second key: the repeat is blamed, not the first use.
    QTest::newRow("questions twice") << QByteArray(R"({"questions":[)" + q + R"(],"questions":[]})")
                                     << QByteArray("строке 1, столбце 38");
    QTest::newRow("info key twice")
        << QByteArray("{\"info\": {\"Author\": \"Я\",\n  \"Author\": \"Ты\"}, \"questions\": []}")
        << QByteArray("строке 2, столбце 3");
    // A raw string, so the backslash reaches the tool. It stands at column 18, and the position
    // named is that of the x after it.
    QTest::newRow("invalid escape") << QByteArray(R"({"questions":[["q\x41","b","c","d","e"]]})")
                                    << QByteArray("строке 1, столбце 19");
    QTest::newRow("raw tab in a string")
        << QByteArray("{\"questions\":[[\"a\tb\",\"b\",\"c\",\"d\",\"e\"]]}")
        << QByteArray("строке 1, столбце 18");
    QTest::newRow("raw line break in a string")
        << QByteArray("{\"questions\":[[\"a\nb\",\"b\",\"c\",\"d\",\"e\"]]}")
        << QByteArray("строке 1, столбце 18");
    // The six characters of the escape fill columns 17 to 22. The fault is placed at 23, where the
    // second half of the pair would have to begin.
    QTest::newRow("lone surrogate") << QByteArray(R"({"questions":[["\ud800","b","c","d","e"]]})")
                                    << QByteArray("строке 1, столбце 23");
    QTest::newRow("bad UTF-8") << QByteArray("{\"questions\":[[\"\xff\",\"b\",\"c\",\"d\",\"e\"]]}")
                               << QByteArray("строке 1, столбце 17");
    QTest::newRow("trailing comma")
        << QByteArray(R"({"questions":[],})") << QByteArray("строке 1, столбце 17");
    QTest::newRow("comment") << QByteArray("{\"questions\": [] // none\n}")
                             << QByteArray("строке 1, столбце 18");
    QTest::newRow("text after the object")
        << QByteArray(R"({"questions":[]} x)") << QByteArray("строке 1, столбце 18");
    QTest::newRow("number out of range") << QByteArray(R"({"questions":[["a","b","c","d",1e400]]})")
                                         << QByteArray("строке 1, столбце 32");
    // The value of count is not used by import, yet the number is still checked, so a key that is
    // passed over cannot hide bad JSON.
    QTest::newRow("number out of range in a key passed over")
        << QByteArray("{\"questions\": [],\n \"count\": -1e400}")
        << QByteArray("строке 2, столбце 11");
    // Columns count characters, not bytes: «Жук» takes three columns but six bytes, and a count of
    // bytes would give 25 here.
    QTest::newRow("Cyrillic before the fault")
        << QByteArray("{\"questions\":[[\"Жук\",'b',\"c\",\"d\",\"e\"]]}")
        << QByteArray("строке 1, столбце 22");
}

void TestQbtool::importIsStrictJson()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, where);
    checkImportRefused(input, "ошибка JSON в " + where + ": ");

    // In the program's own words: no word of the reader's English is left
    // outside what the message quotes from the input.
    writeBytes(path(u"in.json"_s), input);
    QString said = QString::fromUtf8(runTool({u"import"_s, path(u"in.json"_s), u"-"_s}).err);
    // Takes out what may rightly be Latin: code points such as U+0041 and anything quoted from the
    // input. Of the words that remain, each must be in the list below or be part of the temporary
    // folder's path, which the message may name.
    said.remove(QRegularExpression(u"U\\+[0-9A-F]{4}|«[^»]*»|\"[^\"]*\""_s));
    static const QStringList ours{u"qbtool"_s, u"import"_s, u"JSON"_s, u"UTF"_s,  u"true"_s,
                                  u"false"_s,  u"null"_s,   u"in"_s,   u"json"_s, u"tmp"_s,
                                  u"EF"_s,     u"BB"_s,     u"BF"_s};
    static const QRegularExpression word(u"[A-Za-z]{2,}"_s);
    for (auto it = word.globalMatch(said); it.hasNext();) {
        const QString w = it.next().captured();
        QVERIFY2(ours.contains(w) || m_dir->path().contains(w), qPrintable(w + u" in: "_s + said));
    }
}

// JSON of the wrong shape is refused naming the line and column of the part at
// fault, as a syntax error is.
void TestQbtool::importShapeSaysWhere_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("message");
    // A wrong value is reported where that value begins. For a missing key there is no such place,
    // so the position is that of the object that lacks it, as in the next row.
    QTest::newRow("array at the top")
        << QByteArray("[]") << QByteArray("в строке 1, столбце 1: ожидался объект");
    QTest::newRow("no questions") << QByteArray("{\"info\": {}}")
                                  << QByteArray("в строке 1, столбце 1: \"questions\" должно");
    QTest::newRow("questions an object") << QByteArray("{\"info\": {}, \"questions\": {}}")
                                         << QByteArray("в строке 1, столбце 27: \"questions\"");
    QTest::newRow("question a string") << QByteArray("{\"info\": {}, \"questions\": [\"a\"]}")
                                       << QByteArray("в строке 1, столбце 28: вопрос 1: нужен");
    QTest::newRow("second question of four, lines apart")
        << QByteArray("{\"questions\": [\n  [\"a\",\"b\",\"c\",\"d\",\"e\"],\n  "
                      "[\"a\",\"b\",\"c\",\"d\"]\n]}")
        << QByteArray("в строке 3, столбце 3: вопрос 2: нужен");
    QTest::newRow("null answer") << QByteArray("{\"questions\": [[\"a\",\"b\",null,\"d\",\"e\"]]}")
                                 << QByteArray("в строке 1, столбце 25: вопрос 1: текст и ответы");
    QTest::newRow("number answer after spaces")
        << QByteArray("{\"questions\": [[\"a\",\"b\",\"c\",\"d\",  12.5  ]]}")
        << QByteArray("в строке 1, столбце 35: вопрос 1: текст и ответы");
    QTest::newRow("array answer") << QByteArray(
                                         "{\"questions\": [[\"a\",\"b\",\"c\",\"d\",[\"e\"]]]}")
                                  << QByteArray("в строке 1, столбце 33: вопрос 1: текст и ответы");
    QTest::newRow("info an array") << QByteArray("{\"info\": [], \"questions\": []}")
                                   << QByteArray("в строке 1, столбце 10: \"info\" должно");
    // Here the value is at fault and column 19 is where 2020 begins. In the next row the key
    // itself is wrong, and column 11 is the opening quote of the key.
    QTest::newRow("info number") << QByteArray("{\"info\": {\"Year\": 2020}, \"questions\": []}")
                                 << QByteArray(
                                        "в строке 1, столбце 19: значение \"info\".\"Year\"");
    QTest::newRow("info misspelt")
        << QByteArray("{\"info\": {\"Autor\": \"Я\"}, \"questions\": []}")
        << QByteArray("в строке 1, столбце 11: неизвестное поле \"info\"");
    QTest::newRow("unknown top key") << QByteArray("{\"question\": [], \"questions\": []}")
                                     << QByteArray("в строке 1, столбце 2: неизвестное поле");
    QByteArray tooMany = "{\"questions\": [";
    for (int n = 0; n <= qb::MaxQuest; ++n)
        tooMany +=
            n == 0 ? "\n[\"q\",\"a\",\"b\",\"c\",\"d\"]" : ",\n[\"q\",\"a\",\"b\",\"c\",\"d\"]";
    QTest::newRow("30001 questions, one a line")
        << tooMany + "]}" << QByteArray("в строке 30002, столбце 1: вопросов 30001");
}

void TestQbtool::importShapeSaysWhere()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, message);
    // The name of the input file has to come right before the position, which tells the user where
    // to look.
    checkImportRefused(input, "in.json: " + message);
}

// An endless device or a file far beyond any base's JSON is refused instead of
// being read until the memory runs out.
void TestQbtool::importRefusesEndlessInput_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("stdinFile");
    QTest::newRow("file over 1 GiB") << QString() << QString();
    QTest::newRow("device on stdin") << u"-"_s << u"/dev/zero"_s;
}

void TestQbtool::importRefusesEndlessInput()
{
    QFETCH(QString, in);
    QFETCH(QString, stdinFile);
    if (in.isEmpty()) {
        // Sparse: no gigabyte is written.
        in = path(u"huge.json"_s);
        QFile huge(in);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // One byte over 1 GiB: 1073741824 + 1. Growing the file by resize sets its length without
        // writing the data.
        QVERIFY(huge.resize((qint64(1) << 30) + 1));
    } else if (!QFileInfo::exists(stdinFile)) {
        // The check looks for the device itself and not for a platform, so the row is skipped
        // wherever it does not exist.
        QSKIP("no /dev/zero here");
    }
    const QString out = path(u"out.qb0"_s);
    const Result r = runTool({u"import"_s, in, out}, stdinFile);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.startsWith("qbtool import: ") &&
                 QString::fromUtf8(r.err).contains(u"слишком большой"_s),
             r.err.constData());
    QVERIFY(!QFileInfo::exists(out));
}

// What Windows-1251 cannot hold is saved as "?" or a space, and the user is told.
void TestQbtool::importWarnsAboutReplacedCharacters()
{
    const QString in = path(u"in.json"_s);
    const QString out = path(u"out.qb0"_s);
    writeBytes(in, json({{u"questions"_s,
                          QJsonArray{question(u"Ровно"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s),
                                     question(u"2 × 2?"_s, u"4"_s, u"a\tb"_s, u"5"_s, u"6"_s)}}}));
    const Result r = runTool({u"import"_s, in, out});
    QCOMPARE(r.exitCode, 0);
    const QString err = QString::fromUtf8(r.err);
    // Replacing characters is only a warning, so the exit code stays 0. The warning must name
    // question 2 and leave out question 1, whose texts all fit the code page.
    QVERIFY2(err.contains(u"предупреждение"_s) && err.contains(u"вопрос 2"_s) &&
                 !err.contains(u"вопрос 1"_s),
             r.err.constData());

    const Result dumped = runTool({u"dump"_s, out});
    QCOMPARE(dumped.exitCode, 0);
    const QJsonArray q = QJsonDocument::fromJson(dumped.out)
                             .object()
                             .value(u"questions"_s)
                             .toArray()
                             .at(1)
                             .toArray();
    // Index 0 is the question text, where the multiplication sign became "?". Index 2 is the
    // second answer, where the tab became a space.
    QCOMPARE(q.at(0).toString(), u"2 ? 2?"_s);
    QCOMPARE(q.at(2).toString(), u"a b"_s);
}

void TestQbtool::importWriteFailure()
{
    const QString in = path(u"in.json"_s);
    writeBytes(in, "{\"questions\": []}");
    const Result r = runTool({u"import"_s, in, path(u"no/such/folder/out.qb0"_s)});
    QCOMPARE(r.exitCode, 1);
    // The number depends on the system, so any is accepted. As a dot does not match a line break,
    // the pattern also demands that the message is a single line and the whole of the output.
    QVERIFY2(QString::fromUtf8(r.err).contains(QRegularExpression(u"^.+ \\(№\\d+\\)\\.\n$"_s)),
             r.err.constData());

    // An input that does not exist is a file failure and ends with 1, unlike the 2 for an input
    // that was read but is not acceptable.
    const Result missing = runTool({u"import"_s, path(u"missing.json"_s), path(u"out.qb0"_s)});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY(missing.err.contains("(№53)."));
    QVERIFY(!QFileInfo::exists(path(u"out.qb0"_s)));
}

void TestQbtool::dumpFailures_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: the file does not exist
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("failure");

    QTest::newRow("missing file") << QByteArray() << 1 << u"(№53)."_s;
    // 0xC8 + 0xC8 is 400, and no character code goes beyond 255.
    QTest::newRow("question group over 255")
        << QByteArray("Section Questions\r\n    \x01\xC8\xC8\x02\r\nEnd Section\r\n") << 1
        << u"(№6)."_s;
    // The first question is sound and the fault comes only in the second, which shows that a base
    // read in part is still refused as a whole.
    QTest::newRow("answer group over 255 in the second question")
        << QByteArray("Section Questions\r\n" + record({u"а"_s, u"б"_s, u"в"_s, u"г"_s, u"д"_s}) +
                      "    \x01\x20\x20\x02\xFF\xFF\xFF\r\nEnd Section\r\n")
        << 1 << u"(№6)."_s;
    QTest::newRow("answer before the first question")
        << QByteArray("Section Questions\r\n    \x02\x20\x20\x20\r\nEnd Section\r\n") << 1
        << u"(№9)."_s;
    QTest::newRow("line too long") << QByteArray("Section Questions\r\n    \x01" +
                                                 QByteArray(40000, '\x20') + "\r\nEnd Section\r\n")
                                   << 1 << u"(№6)."_s;
    // A broken information field is shown, and the questions still load.
    QTest::newRow("information group over 255")
        << QByteArray("Section Informations\r\n    Author=\x80\x80\x80\x80\r\nEnd Section\r\n" +
                      validQuestions)
        << 0 << u"(№6)."_s;
}

void TestQbtool::dumpFailures()
{
    QFETCH(QByteArray, file);
    QFETCH(int, exitCode);
    QFETCH(QString, failure);
    const QString base = path(u"broken.qb0"_s);
    // An empty array means a missing file, so nothing is created and dump gets a path that does
    // not exist.
    if (!file.isEmpty())
        writeBytes(base, file);

    const Result r = runTool({u"dump"_s, base});
    QCOMPARE(r.exitCode, exitCode);
    const QStringList lines = QString::fromUtf8(r.err).split(u'\n', Qt::SkipEmptyParts);
    // Exactly one line is expected: a single fault must not be reported again by a later stage of
    // the load.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].endsWith(failure), r.err.constData());
    if (exitCode != 0) {
        // Half a base is never printed as if it were the base.
        QCOMPARE(r.out, QByteArray());
        return;
    }
    const QJsonObject dumped = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(dumped.value(u"count"_s).toString(), u"1"_s);
    // Index 1 of a dumped question is its first answer, which validQuestions set to «Москва».
    QCOMPARE(dumped.value(u"questions"_s).toArray().at(0).toArray().at(1).toString(), u"Москва"_s);
}

// Every command that reads a base refuses what is no base at once, with the
// loader's message and a failure status: no hang, no abort, no other file.
void TestQbtool::hostilePathsAreRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("failure");
    // check: 2, a file that does not read; the others: 1, a base that does not read.
    for (const auto& [command, exitCode] : QList<std::pair<QString, int>>{
             {u"info"_s, 1}, {u"dump"_s, 1}, {u"check"_s, 2}, {u"export"_s, 1}}) {
        for (const qb::test::HostileKind& k : qb::test::hostileKinds())
            QTest::addRow("%s, %s", qPrintable(command), k.row)
                << command << exitCode << k.kind << k.failure;
    }
}

void TestQbtool::hostilePathsAreRefused()
{
    QFETCH(QString, command);
    QFETCH(int, exitCode);
    qb::test::HostileFolder hostile;
    QVERIFY(hostile.isValid());
    const auto [file, failure] = qb::test::fetchHostileCase(hostile);
    const QString sheet = path(u"out.csv"_s);
    // export also needs a file to write, so only that command gets the sheet's path. For all four
    // commands the sheet must not exist afterwards.
    const Result r =
        runToolOn(command, file, command == u"export"_s ? QStringList{sheet} : QStringList());
    QCOMPARE(r.exitCode, exitCode);
    // The two streams are joined because the failure number may be on either of them. For the
    // commands other than check, standard output must be empty, so there the message has to be on
    // standard error.
    const QString said = QString::fromUtf8(r.out + r.err);
    QVERIFY2(said.contains(u" (№%1)."_s.arg(failure)), qPrintable(said));
    if (command != u"check"_s)
        QCOMPARE(r.out, QByteArray());
    QVERIFY(!QFileInfo::exists(sheet));
}

void TestQbtool::infoPrintsEachFile()
{
    const QString a = importBase(
        json({{u"info"_s, QJsonObject{{u"Author"_s, u"Иван Петров"_s},
                                      {u"Compositor"_s, u"Ольга"_s},
                                      {u"Description"_s, u"Про «всё»"_s},
                                      {u"Year"_s, u"2007"_s},
                                      {u"Site"_s, u"www.пример.ru"_s}}},
              {u"questions"_s, QJsonArray{question(u"В"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s),
                                          question(u"Г"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s)}}}),
        u"a.qb2"_s);
    const QString b = importBase("{\"questions\": []}", u"b.qb6"_s);
    QVERIFY(!a.isEmpty() && !b.isEmpty());

    const Result r = runTool({u"info"_s, a, b});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QByteArray());
    const QLocale c = QLocale::c();
    // The whole output is compared, so the blank line between two files and the lack of one after
    // the last are checked too. The second base has no information, which is why its Version is
    // empty while the first shows 0.07.2.
    const QString expected =
        u"Имя файла: "_s + a + u"\nРазмер: "_s + qb::SizeText(QFileInfo(a).size(), c) +
        u"\nКоличество вопросов: 2\nАвтор: Иван Петров\nНаборщик: Ольга\nОписание: Про "
        u"«всё»\nГод: 2007\nСайт: www.пример.ru\nВерсия: 0.07.2\n\n"
        u"Имя файла: "_s +
        b + u"\nРазмер: "_s + qb::SizeText(QFileInfo(b).size(), c) +
        u"\nКоличество вопросов: 0\nАвтор: \nНаборщик: \nОписание: \nГод: \nСайт: "
        u"\nВерсия: \n"_s;
    QCOMPARE(QString::fromUtf8(r.out), expected);
}

void TestQbtool::infoReportsFailedFiles()
{
    const QString good = importBase("{\"questions\": []}", u"good.qb0"_s);
    const QString badInfo = path(u"badinfo.qb0"_s);
    writeBytes(badInfo, "Section Informations\r\n    Year=\x80\x80\x80\x80\r\nEnd Section\r\n");
    const QString missing = path(u"missing.qb0"_s);

    // The missing file is named first, to show that a failure does not stop the ones after it. The
    // exit code is 1 although one of the three files is good.
    const Result r = runTool({u"info"_s, missing, good, badInfo});
    QCOMPARE(r.exitCode, 1);
    const QString out = QString::fromUtf8(r.out);
    QVERIFY(!out.contains(missing));
    // The missing file gets no block at all, so the output begins with the good one. The base with
    // a broken information field still gets its block after that, besides its line on standard
    // error.
    QVERIFY(out.startsWith(u"Имя файла: "_s + good + u'\n'));
    QVERIFY(out.contains(u"\n\nИмя файла: "_s + badInfo + u'\n'));
    const QStringList err = QString::fromUtf8(r.err).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(err.size(), 2);
    QVERIFY(err[0].startsWith(u"qbtool info: "_s + missing + u": "_s) &&
            err[0].endsWith(u"(№53)."_s));
    QVERIFY(err[1].startsWith(u"qbtool info: "_s + badInfo + u": "_s) &&
            err[1].endsWith(u"(№6)."_s));
}

// The out and err columns are fragments, not full texts. An empty one matches anything, and the
// test itself then asks that the stream not in use is empty.
void TestQbtool::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out"); // expected in stdout
    QTest::addColumn<QByteArray>("err"); // expected in stderr

    QTest::newRow("version") << QStringList{u"--version"_s} << 0 << QByteArray("qbtool 0.07.2")
                             << QByteArray();
    QTest::newRow("help") << QStringList{u"--help"_s} << 0 << QByteArray("import IN OUT")
                          << QByteArray();
    QTest::newRow("no command") << QStringList() << 2 << QByteArray()
                                << QByteArray("Использование:");
    QTest::newRow("unknown command")
        << QStringList{u"undump"_s, u"x"_s} << 2 << QByteArray() << QByteArray("«undump»");
    QTest::newRow("unknown option")
        << QStringList{u"--bogus"_s, u"dump"_s, u"x"_s} << 2 << QByteArray() << QByteArray("bogus");
    QTest::newRow("dump without file")
        << QStringList{u"dump"_s} << 2 << QByteArray() << QByteArray("Использование:");
    QTest::newRow("dump two files") << QStringList{u"dump"_s, u"a"_s, u"b"_s} << 2 << QByteArray()
                                    << QByteArray("Использование:");
    QTest::newRow("import one file")
        << QStringList{u"import"_s, u"a"_s} << 2 << QByteArray() << QByteArray("Использование:");
    QTest::newRow("info without files")
        << QStringList{u"info"_s} << 2 << QByteArray() << QByteArray("Использование:");
    // 30001 is one over the limit, and the message has to name the limit of 30000; a count that is
    // no number gets the same fragment.
    QTest::newRow("sample too many") << QStringList{u"sample"_s, u"x.qb0"_s, u"30001"_s} << 2
                                     << QByteArray() << QByteArray("30000");
    QTest::newRow("sample not a number") << QStringList{u"sample"_s, u"x.qb0"_s, u"сто"_s} << 2
                                         << QByteArray() << QByteArray("30000");
    QTest::newRow("sample bad seed") << QStringList{u"sample"_s, u"x.qb0"_s, u"--seed"_s, u"-1"_s}
                                     << 2 << QByteArray() << QByteArray("--seed");
}

void TestQbtool::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    // The rows use bare names such as x.qb0. Working in the temporary folder keeps a file made by
    // mistake out of the source tree and lets the last check find it.
    QVERIFY(QDir::setCurrent(m_dir->path()));

    const Result r = runTool(args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.out.contains(out), r.out.constData());
    QVERIFY2(r.err.contains(err), r.err.constData());
    // Success must leave standard error empty and failure standard output, so that a script
    // reading the output never gets an error text as data.
    if (exitCode == 0)
        QCOMPARE(r.err, QByteArray());
    else
        QCOMPARE(r.out, QByteArray());
    QVERIFY(!QFileInfo::exists(path(u"x.qb0"_s)));
}

void TestQbtool::sampleIsDeterministic()
{
    // Makes a sample and returns its dump as JSON. The dumps are compared and not the files,
    // because the codec encodes with some randomness and equal questions need not give equal
    // bytes. A failed run gives a warning and an empty object.
    const auto sampleDump = [this](const QStringList& extra, const QString& name) {
        const QString base = path(name);
        const Result made = runTool(QStringList{u"sample"_s, base} + extra);
        if (made.exitCode != 0)
            qWarning() << made.err;
        const Result r = runTool({u"dump"_s, base});
        if (r.exitCode != 0 || !r.err.isEmpty())
            qWarning() << r.err;
        return QJsonDocument::fromJson(r.out).object();
    };
    const QJsonObject first = sampleDump({u"50"_s}, u"s1.qb0"_s);
    // Comes before the comparison of two samples: if both runs failed, their empty objects would
    // be equal and would pass.
    QCOMPARE(first.value(u"count"_s).toString(), u"50"_s);
    QCOMPARE(sampleDump({u"50"_s}, u"s2.qb0"_s), first);
    // The same count with another seed must give other content, which shows that the seed is
    // really used. Without a count, the next run must make 100 questions.
    QVERIFY(sampleDump({u"50"_s, u"--seed"_s, u"7"_s}, u"s3.qb0"_s) != first);
    QCOMPARE(sampleDump({}, u"s4.qb0"_s).value(u"questions"_s).toArray().size(), 100);

    // Cyrillic texts and a full information record.
    const QString text = first.value(u"questions"_s).toArray().at(0).toArray().at(0).toString();
    // The letter ё is listed apart because it lies outside the range а-я in Unicode.
    QVERIFY2(text.contains(QRegularExpression(u"[а-яё]{3}"_s)), qPrintable(text));
    const QJsonObject info = first.value(u"info"_s).toObject();
    for (const QString& key : info.keys())
        QVERIFY2(!info.value(key).toString().isEmpty(), qPrintable(key));
}

QTEST_GUILESS_MAIN(TestQbtool)
#include "tst_qbtool.moc"
