// qbtool as shell users and scripts meet it: each command with its own options
// and help.

#include "ToolRun.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace qb::test;

namespace {

// The long options a help text lists, in its order.
QStringList listedOptions(const QString& help)
{
    QStringList options;
    static const QRegularExpression line(uR"(^  (?:-\w, )?(--[\w-]+))"_s,
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(help); it.hasNext();)
        options << it.next().captured(1);
    return options;
}

} // namespace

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
};

void TestToolCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QCOMPARE(runQbtool({u"sample"_s, u"base.qb0"_s, u"3"_s}).exitCode, 0);
    QVERIFY(putFileBytes(u"in.csv"_s, "Вопрос?,Да,Нет,Может,Никогда\r\n"));
    QVERIFY(putFileBytes(u"in.json"_s, runQbtool({u"dump"_s, u"base.qb0"_s}).out.toUtf8()));
}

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
    const QString command = args[0].startsWith(u'-') ? args[1] : args[0];
    QVERIFY2(r.err.startsWith(u"qbtool "_s + command + u": параметр "_s + option),
             qPrintable(r.err));
    for (const QString& made : {u"out.csv"_s, u"out.qb0"_s})
        QVERIFY(!QFileInfo::exists(made));
}

void TestToolCli::commandHelp_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("options");
    const QStringList info{u"--author"_s, u"--compositor"_s, u"--description"_s, u"--year"_s,
                           u"--site"_s};
    QTest::newRow("dump") << u"dump"_s << QStringList{u"--help"_s};
    QTest::newRow("info") << u"info"_s << QStringList{u"--help"_s};
    QTest::newRow("sample") << u"sample"_s << QStringList{u"--help"_s, u"--seed"_s};
    QTest::newRow("check") << u"check"_s
                           << QStringList{u"--help"_s, u"--json"_s, u"--spelling"_s,
                                          u"--dictionary"_s};
    QTest::newRow("export") << u"export"_s << QStringList{u"--help"_s, u"--header"_s, u"--info"_s};
    QTest::newRow("import") << u"import"_s
                            << QStringList{u"--help"_s, u"--header"_s, u"--info"_s} + info;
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
    QVERIFY2(asked.out.contains(u"[параметры] "_s + command + u' '), qPrintable(asked.out));
    QCOMPARE(listedOptions(asked.out), options);
    const ToolRun flag = runQbtool({command, u"--help"_s});
    QCOMPARE(flag.exitCode, 0);
    QCOMPARE(flag.out, asked.out);
}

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
    QCOMPARE(exitCode == 0 ? r.err : r.out, QString());
}

QTEST_GUILESS_MAIN(TestToolCli)
#include "tst_toolcli.moc"
