// qbtool as shell users and scripts meet it: each command with its own options
// and help, "-" for standard input and output, checked writes to standard
// output, and one shape of message.

#include "ToolRun.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace qb::test;

namespace {

// The long options a help text lists, in its order.
QStringList listedOptions(const QString& help)
{
    // The pattern takes lines indented by exactly two spaces and skips a short form in front, so "
    // -h, --help" gives "--help". A value name after the option is left out of the capture, and an
    // option mentioned inside running text doesn't match.
    QStringList options;
    // MultilineOption lets ^ match at each line's start; without it only the very beginning of the
    // help could match. Being static, the expression is built once for all rows.
    static const QRegularExpression line(uR"(^  (?:-\w, )?(--[\w-]+))"_s,
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(help); it.hasNext();)
        options << it.next().captured(1);
    return options;
}

// qbtool with `input` on its standard input and its standard output into
// `outFile` (none: kept in the result).
ToolRun runPiped(const QStringList& args, const QByteArray& input,
                 const QString& outFile = QString())
{
    // The child inherits the current folder, so relative names in args and the files made by
    // initTestCase meet in the same place.
    QProcess p;
    // With a file set, the child writes straight into it and r.out stays empty, so the caller has
    // to read the file. This also keeps the raw bytes, which r.out, decoded from UTF-8, may not.
    // An existing file is truncated, so nothing of an earlier row remains.
    if (!outFile.isEmpty())
        p.setStandardOutputFile(outFile);
    p.start(QStringLiteral(QBTOOL_PATH), args);
    // The early returns below hand back r as constructed, without any output that the child may
    // have written.
    ToolRun r;
    if (!p.waitForStarted())
        return r;
    // write() only queues the data; it goes out while waitForFinished runs. The channel closes
    // after the queue is sent, and the child then sees end of file. Without the close, a command
    // reading its input to the end would hang until the timeout.
    p.write(input);
    p.closeWriteChannel();
    // The limit is 120000 ms, two minutes. The exit status is checked first because exitCode()
    // means something only after a normal exit, not after a crash.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

// Qt Test runs the private slots in their declared order, a function with a _data partner once per
// row. They share one temporary folder as current directory and the files initTestCase puts there.
// Several tests assert that out.csv, out.qb0 or "-" doesn't exist, so a test that creates one of
// these must remove it again. The folder is deleted with the object.
class TestToolCli : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase();
    void foreignOptionIsRefused_data();
    void foreignOptionIsRefused();
    void commandHelp_data();
    void commandHelp();
    void helpCalls_data();
    void helpCalls();
    void fullStandardOutput_data();
    void fullStandardOutput();
    void standardStreams_data();
    void standardStreams();
    void fileNamedDash();
    void standardInputOnce_data();
    void standardInputOnce();
    void unreadableStandardInput_data();
    void unreadableStandardInput();
    void messageNamesTheFile_data();
    void messageNamesTheFile();
};

// Runs before the tests; if a check here fails, Qt Test runs none of them.
void TestToolCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Relative names in the tests and in the child processes resolve in the temporary folder from
    // here on, so the steps below must come after this one.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QCOMPARE(runQbtool({u"sample"_s, u"base.qb0"_s, u"3"_s}).exitCode, 0);
    QVERIFY(putFileBytes(u"in.csv"_s, "Вопрос?,Да,Нет,Может,Никогда\r\n"));
    // Made from base.qb0, so the sample call has to come first. It serves as the input of the JSON
    // imports.
    QVERIFY(putFileBytes(u"in.json"_s, runQbtool({u"dump"_s, u"base.qb0"_s}).out.toUtf8()));
}

// Rows give the whole command line and the option that the message must name. The option stands
// before the file, after it or before the command, since the refusal must not depend on its place.
void TestToolCli::foreignOptionIsRefused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("option");
    QTest::newRow("dump --json") << QStringList{u"dump"_s, u"--json"_s, u"base.qb0"_s}
                                 << u"--json"_s;
    QTest::newRow("info --json") << QStringList{u"info"_s, u"base.qb0"_s, u"--json"_s}
                                 << u"--json"_s;
    QTest::newRow("export --author")
        << QStringList{u"export"_s, u"base.qb0"_s, u"out.csv"_s, u"--author"_s, u"X"_s}
        << u"--author"_s;
    // The only row whose first argument is not the command; the test allows for it when it builds
    // the expected message.
    QTest::newRow("option before the command")
        << QStringList{u"--header"_s, u"check"_s, u"base.qb0"_s} << u"--header"_s;
    QTest::newRow("sample --info")
        << QStringList{u"sample"_s, u"out.qb0"_s, u"--info"_s, u"in.json"_s} << u"--info"_s;
    QTest::newRow("check --seed") << QStringList{u"check"_s, u"--seed"_s, u"2"_s, u"base.qb0"_s}
                                  << u"--seed"_s;
    QTest::newRow("import --dictionary")
        << QStringList{u"import"_s, u"in.csv"_s, u"out.qb0"_s, u"--dictionary"_s, u"w.txt"_s}
        << u"--dictionary"_s;
    // A table's options mean nothing to the JSON import.
    QTest::newRow("JSON import --header")
        << QStringList{u"import"_s, u"--header"_s, u"in.json"_s, u"out.qb0"_s} << u"--header"_s;
}

// Refused with status 2 and the option named, before any file is touched.
void TestToolCli::foreignOptionIsRefused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, option);
    const ToolRun r = runQbtool(args);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QString());
    // For {"--header", "check", "base.qb0"} the first argument starts with a dash, so the command
    // is args[1] and the message must begin "qbtool check: параметр --header".
    const QString command = args[0].startsWith(u'-') ? args[1] : args[0];
    QVERIFY2(r.err.startsWith(u"qbtool "_s + command + u": параметр "_s + option),
             qPrintable(r.err));
    // These are the output names used in the rows. The check holds only if no earlier test left
    // such a file behind.
    for (const QString& made : {u"out.csv"_s, u"out.qb0"_s})
        QVERIFY(!QFileInfo::exists(made));
}

// The lists are in the order in which the help prints the options, because the test compares them
// as sequences.
void TestToolCli::commandHelp_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("options");
    // Options that only import has on top of the others; its row joins them to the four before,
    // nine in all.
    const QStringList info{u"--author"_s, u"--compositor"_s, u"--description"_s, u"--year"_s,
                           u"--site"_s};
    QTest::newRow("dump") << u"dump"_s << QStringList{u"--help"_s};
    QTest::newRow("info") << u"info"_s << QStringList{u"--help"_s};
    QTest::newRow("sample") << u"sample"_s << QStringList{u"--help"_s, u"--seed"_s};
    QTest::newRow("check") << u"check"_s
                           << QStringList{u"--help"_s, u"--json"_s, u"--spelling"_s, u"--names"_s,
                                          u"--dictionary"_s};
    QTest::newRow("export") << u"export"_s
                            << QStringList{u"--help"_s, u"--format"_s, u"--header"_s, u"--info"_s};
    QTest::newRow("import") << u"import"_s
                            << QStringList{u"--help"_s, u"--format"_s, u"--header"_s, u"--info"_s} +
                                   info;
}

// "help COMMAND" and "COMMAND --help" give the one text: the command's usage
// and its options, none of another command's.
void TestToolCli::commandHelp()
{
    QFETCH(QString, command);
    QFETCH(QStringList, options);
    const ToolRun asked = runQbtool({u"help"_s, command});
    QCOMPARE(asked.exitCode, 0);
    QCOMPARE(asked.err, QString());
    // The space after the command makes it a whole word in the usage line.
    QVERIFY2(asked.out.contains(u"[параметры] "_s + command + u' '), qPrintable(asked.out));
    // A missing, an extra or a moved option fails here, so a new option of a command needs its
    // entry in the data above.
    QCOMPARE(listedOptions(asked.out), options);
    const ToolRun flag = runQbtool({command, u"--help"_s});
    QCOMPARE(flag.exitCode, 0);
    // Equality with the text already checked carries the usage and option checks over to the
    // --help form.
    QCOMPARE(flag.out, asked.out);
}

// Expected texts that begin with a line break and two spaces must match at the start of a line in
// the command list, not somewhere within a sentence.
void TestToolCli::helpCalls_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected"); // in stdout when 0, else in stderr
    QTest::newRow("general help lists the commands")
        << QStringList{u"--help"_s} << 0 << u"\n  export FILE OUT.csv "_s;
    QTest::newRow("help alone") << QStringList{u"help"_s} << 0 << u"\n  help КОМАНДА "_s;
    QTest::newRow("help of an unknown command")
        << QStringList{u"help"_s, u"undump"_s} << 2 << u"qbtool: неизвестная команда «undump»"_s;
    QTest::newRow("help of two commands")
        << QStringList{u"help"_s, u"dump"_s, u"info"_s} << 2 << u"help: нужна одна команда"_s;
    // The text spans the message, an empty line and the start of the usage, so it fixes their
    // order as well as their presence.
    QTest::newRow("wrong call shows the command's help")
        << QStringList{u"export"_s, u"base.qb0"_s} << 2
        << u"qbtool export: нужны файл базы и файл .csv или .tsv\n\nИспользование: "_s;
}

void TestToolCli::helpCalls()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    const ToolRun r = runQbtool(args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2((exitCode == 0 ? r.out : r.err).contains(expected), qPrintable(r.out + r.err));
    // The other stream must be empty: help that was asked for leaves standard error alone, and an
    // error puts nothing into standard output.
    QCOMPARE(exitCode == 0 ? r.err : r.out, QString());
}

// A failed write ends with status 1, except in check, where it is 2.
void TestToolCli::fullStandardOutput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    const QStringList base{u"base.qb0"_s};
    QTest::newRow("dump") << QStringList{u"dump"_s} + base << 1;
    QTest::newRow("info") << QStringList{u"info"_s} + base << 1;
    QTest::newRow("check") << QStringList{u"check"_s} + base << 2;
    QTest::newRow("check --json") << QStringList{u"check"_s, u"--json"_s} + base << 2;
    QTest::newRow("export to -") << QStringList{u"export"_s} + base + QStringList{u"-"_s} << 1;
    // Here the table goes to out.csv and only the information goes to standard output, so this row
    // can leave a real file behind.
    QTest::newRow("export --info -")
        << QStringList{u"export"_s} + base + QStringList{u"out.csv"_s, u"--info"_s, u"-"_s} << 1;
    QTest::newRow("import to -") << QStringList{u"import"_s, u"in.json"_s, u"-"_s} << 1;
    QTest::newRow("import a table to -") << QStringList{u"import"_s, u"in.csv"_s, u"-"_s} << 1;
    QTest::newRow("sample to -") << QStringList{u"sample"_s, u"-"_s} << 1;
    QTest::newRow("help") << QStringList{u"--help"_s} << 1;
    QTest::newRow("help COMMAND") << QStringList{u"help"_s, u"check"_s} << 1;
    QTest::newRow("version") << QStringList{u"--version"_s} << 1;
}

// A full disk under standard output is a failure, said once, not a success
// with the output cut off.
void TestToolCli::fullStandardOutput()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    // On Linux, /dev/full accepts being opened and fails writes with "no space left on device".
    const ToolRun r = runPiped(args, QByteArray(), u"/dev/full"_s);
    // Done before the comparisons, since a failing QCOMPARE returns at once and would leave
    // out.csv for later tests that require its absence. The result is ignored because most rows
    // never make the file.
    QFile::remove(u"out.csv"_s);
    QCOMPARE(r.exitCode, exitCode);
    // The whole of standard error is compared, so a second message fails the test. The prefix is
    // plain "qbtool:", with no command name.
    QCOMPARE(r.err, u"qbtool: запись в стандартный вывод: Диск заполнен (№61).\n"_s);
}

// Each row pairs a call using "-" with a call naming files that must give the same result. An
// empty input means that nothing is sent to standard input.
void TestToolCli::standardStreams_data()
{
    QTest::addColumn<QStringList>("piped");   // with "-" and the input on stdin
    QTest::addColumn<QString>("input");       // the file that goes to stdin
    QTest::addColumn<QStringList>("named");   // the same call with files named
    QTest::addColumn<QString>("namedOutput"); // what the named call writes; empty: stdout
    QTest::newRow("dump -") << QStringList{u"dump"_s, u"-"_s} << u"base.qb0"_s
                            << QStringList{u"dump"_s, u"base.qb0"_s} << QString();
    QTest::newRow("check -") << QStringList{u"check"_s, u"--json"_s, u"-"_s} << u"base.qb0"_s
                             << QStringList{u"check"_s, u"--json"_s, u"base.qb0"_s} << QString();
    // The result goes to piped.csv instead of standard output, and the test looks for that name to
    // know where to read.
    QTest::newRow("export - to a file")
        << QStringList{u"export"_s, u"-"_s, u"piped.csv"_s} << u"base.qb0"_s
        << QStringList{u"export"_s, u"base.qb0"_s, u"named.csv"_s} << u"named.csv"_s;
    QTest::newRow("export to -") << QStringList{u"export"_s, u"base.qb0"_s, u"-"_s} << QString()
                                 << QStringList{u"export"_s, u"base.qb0"_s, u"named.csv"_s}
                                 << u"named.csv"_s;
    QTest::newRow("export to - as TSV")
        << QStringList{u"export"_s, u"--format"_s, u"tsv"_s, u"base.qb0"_s, u"-"_s} << QString()
        << QStringList{u"export"_s, u"base.qb0"_s, u"named.tsv"_s} << u"named.tsv"_s;
    QTest::newRow("JSON import from - to -")
        << QStringList{u"import"_s, u"-"_s, u"-"_s} << u"in.json"_s
        << QStringList{u"import"_s, u"in.json"_s, u"named.qb0"_s} << u"named.qb0"_s;
    // "-" has no extension to show that the input is a table, so --format says it; the row above,
    // without it, is read as JSON.
    QTest::newRow("table import from -")
        << QStringList{u"import"_s, u"--format"_s, u"csv"_s, u"-"_s, u"-"_s} << u"in.csv"_s
        << QStringList{u"import"_s, u"in.csv"_s, u"named.qb0"_s} << u"named.qb0"_s;
    // table.txt is a copy of in.csv made by the test, so only --format can tell that it is a
    // table.
    QTest::newRow("table named by --format")
        << QStringList{u"import"_s, u"--format"_s, u"csv"_s, u"table.txt"_s, u"-"_s} << QString()
        << QStringList{u"import"_s, u"in.csv"_s, u"named.qb0"_s} << u"named.qb0"_s;
    QTest::newRow("information from -")
        << QStringList{u"import"_s, u"--info"_s, u"-"_s, u"in.csv"_s, u"-"_s} << u"info.json"_s
        << QStringList{u"import"_s, u"--info"_s, u"info.json"_s, u"in.csv"_s, u"named.qb0"_s}
        << u"named.qb0"_s;
}

// "-" gives what the named file gives, byte for byte; the Version field a
// save sets is the same in both.
void TestToolCli::standardStreams()
{
    QFETCH(QStringList, piped);
    QFETCH(QString, input);
    QFETCH(QStringList, named);
    QFETCH(QString, namedOutput);
    // QFile::copy doesn't overwrite: it succeeds in the first row and fails in later ones, where
    // the existing copy is good enough.
    QVERIFY(QFile::copy(u"in.csv"_s, u"table.txt"_s) || QFileInfo::exists(u"table.txt"_s));
    QVERIFY(putFileBytes(u"info.json"_s, "{\"Author\": \"Анна Петрова\", \"Year\": \"2026\"}"));
    const ToolRun fromNames = runQbtool(named);
    QVERIFY2(fromNames.exitCode == 0, qPrintable(fromNames.err));
    // Read right after the named call, because several rows write to the same named file.
    const QByteArray expected =
        namedOutput.isEmpty() ? fromNames.out.toUtf8() : fileBytes(namedOutput);
    // Keeps two empty results from passing as equal.
    QVERIFY(!expected.isEmpty());
    const QString out = m_dir.filePath(u"piped.out"_s);
    const ToolRun r = runPiped(piped, input.isEmpty() ? QByteArray() : fileBytes(input), out);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.err, QString());
    // Standard output goes to piped.out in every row, but the result is there only when the call
    // doesn't write to piped.csv.
    const QString got = piped.contains(u"piped.csv"_s) ? u"piped.csv"_s : out;
    // Three ways to compare: bases by dump, printed text after replacing the file name, so that
    // "base.qb0" in the named output becomes "-", and exported tables byte for byte.
    if (namedOutput.endsWith(u".qb0"_s)) {
        // The codec splits each character at random: bases compare by their dumps.
        QCOMPARE(runQbtool({u"dump"_s, got}).out, runQbtool({u"dump"_s, namedOutput}).out);
    } else if (namedOutput.isEmpty()) {
        // What names the input names "-" now.
        QCOMPARE(QString::fromUtf8(fileBytes(got)),
                 QString::fromUtf8(expected).replace(u"base.qb0"_s, u"-"_s));
    } else {
        QCOMPARE(fileBytes(got), expected);
    }
    // The tool must not have taken "-" for a file name and created it.
    QVERIFY(!QFileInfo::exists(u"-"_s));
}

// A path such as "./-" reaches a file really named "-", for reading and for writing.
void TestToolCli::fileNamedDash()
{
    QVERIFY(QFile::copy(u"base.qb0"_s, u"-"_s));
    const ToolRun dumped = runQbtool({u"dump"_s, u"./-"_s});
    QCOMPARE(dumped.exitCode, 0);
    QCOMPARE(dumped.out, runQbtool({u"dump"_s, u"base.qb0"_s}).out);
    // Without this removal the check after the import could be met by the copy of base.qb0 instead
    // of a newly written file.
    QVERIFY(QFile::remove(u"-"_s));
    QCOMPARE(runQbtool({u"import"_s, u"in.json"_s, u"./-"_s}).exitCode, 0);
    QVERIFY(fileBytes(u"-"_s).startsWith("Section "));
    QVERIFY(QFile::remove(u"-"_s));
}

// Covers the same input twice, also with another file in between, an input shared by the table and
// its information, and two outputs to "-" in one export.
void TestToolCli::standardInputOnce_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("info - -") << QStringList{u"info"_s, u"-"_s, u"-"_s};
    QTest::newRow("check - -") << QStringList{u"check"_s, u"-"_s, u"base.qb0"_s, u"-"_s};
    QTest::newRow("import - with --info -") << QStringList{
        u"import"_s, u"--format"_s, u"csv"_s, u"--info"_s, u"-"_s, u"-"_s, u"out.qb0"_s};
    QTest::newRow("export - with --info -")
        << QStringList{u"export"_s, u"--info"_s, u"-"_s, u"base.qb0"_s, u"-"_s};
}

// Standard input (or output) stands for one file only.
void TestToolCli::standardInputOnce()
{
    QFETCH(QStringList, args);
    // A real base is on standard input, so the refusal can't come from empty input.
    const ToolRun r = runPiped(args, fileBytes(u"base.qb0"_s));
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QString());
    // The message must name the command and quote the dash; the rest of its wording is left open.
    QVERIFY2(r.err.startsWith(u"qbtool "_s + args[0] + u": "_s) && r.err.contains(u"«-»"_s),
             qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(u"out.qb0"_s));
}

void TestToolCli::unreadableStandardInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("dump -") << QStringList{u"dump"_s, u"-"_s};
    QTest::newRow("JSON import from -") << QStringList{u"import"_s, u"-"_s, u"out.qb0"_s};
    QTest::newRow("table import from -")
        << QStringList{u"import"_s, u"--format"_s, u"tsv"_s, u"-"_s, u"out.qb0"_s};
    QTest::newRow("information from -")
        << QStringList{u"import"_s, u"--info"_s, u"-"_s, u"in.csv"_s, u"out.qb0"_s};
}

// Standard input that fails to read (a folder here) is said to be standard
// input, not a missing file named "-".
void TestToolCli::unreadableStandardInput()
{
#ifdef Q_OS_WIN
    QSKIP("a folder as standard input needs a POSIX shell");
#endif
    QFETCH(QStringList, args);
    QProcess p;
    // In sh -c the argument after the script becomes $0, here "sh", and the rest become "$@",
    // quoted so that no argument is split. Opening "/" for reading works and reading from it
    // fails, which is the case wanted. exec replaces the shell, so the exit code and standard
    // error are the tool's own.
    p.start(u"/bin/sh"_s,
            QStringList{u"-c"_s, u"exec \"$@\" < /"_s, u"sh"_s, QStringLiteral(QBTOOL_PATH)} +
                args);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    // Compared in full, so a further line or a "-" in place of the words for standard input fails.
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
             u"qbtool "_s + args[0] + u": стандартный ввод: Ошибка ввода-вывода (№57).\n"_s);
    QVERIFY(!QFileInfo::exists(u"out.qb0"_s));
}

// A message ending in a space is only the beginning of the line, used where the rest is the JSON
// parser's detail; the others must equal the whole first line.
void TestToolCli::messageNamesTheFile_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // all of stderr's first line
    QTest::newRow("input missing") << QStringList{u"import"_s, u"nothere.json"_s, u"out.qb0"_s} << 1
                                   << u"qbtool import: nothere.json: Файл не найден (№53)."_s;
    QTest::newRow("output folder missing")
        << QStringList{u"sample"_s, u"nodir/x.qb1"_s} << 1
        << u"qbtool sample: nodir/x.qb1: Путь не найден (№76)."_s;
    QTest::newRow("base is a folder")
        << QStringList{u"dump"_s, u"."_s} << 1
        << u"qbtool dump: .: Ошибка доступа к пути или файлу (№75)."_s;
    QTest::newRow("base in a table export missing")
        << QStringList{u"export"_s, u"nothere.qb0"_s, u"out.csv"_s} << 1
        << u"qbtool export: nothere.qb0: Файл не найден (№53)."_s;
    QTest::newRow("information missing")
        << QStringList{u"import"_s, u"--info"_s, u"nothere.json"_s, u"in.csv"_s, u"out.qb0"_s} << 1
        << u"qbtool import: nothere.json: Файл не найден (№53)."_s;
    QTest::newRow("standard input not JSON") << QStringList{u"import"_s, u"-"_s, u"out.qb0"_s} << 2
                                             << u"qbtool import: стандартный ввод: ошибка JSON "_s;
    QTest::newRow("table not named as one")
        << QStringList{u"export"_s, u"base.qb0"_s, u"out.txt"_s} << 2
        << u"qbtool export: out.txt: нужен файл .csv или .tsv (или --format csv, tsv)"_s;
}

// "qbtool COMMAND: FILE: message" for every failure about a file.
void TestToolCli::messageNamesTheFile()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // The same text goes to standard input in all rows; it matters in the one that imports from
    // "-", where it is not valid JSON.
    const ToolRun r = runPiped(args, "not a base\n");
    QCOMPARE(r.exitCode, exitCode);
    // Only the first line is compared, so more text, such as the command's help, may follow it.
    const QString first = r.err.section(u'\n', 0, 0);
    if (message.endsWith(u' '))
        QVERIFY2(first.startsWith(message), qPrintable(r.err));
    else
        QCOMPARE(first, message);
    // A failed call must leave no output file, not even an empty one.
    for (const QString& made : {u"out.csv"_s, u"out.qb0"_s, u"out.txt"_s})
        QVERIFY(!QFileInfo::exists(made));
}

// Supplies a main() with a QCoreApplication, so the tests need no display. The .moc include after
// it brings in the meta-object code that a Q_OBJECT class declared in a .cpp file needs.
QTEST_GUILESS_MAIN(TestToolCli)
#include "tst_toolcli.moc"
