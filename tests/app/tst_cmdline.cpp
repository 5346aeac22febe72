// The editor's command line: a FILE opened at start, --help, --version.

#include "HostilePaths.h"
#include "ui/UiTestSupport.h"

#include "widgets/Marquee.h"

#include <QComboBox>
#include <QDirIterator>
#include <QProcess>
#include <QSettings>
#include <QTextEdit>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::test;

namespace {
// The start-up with `file` given while `last` heads the recent list and the
// last file is to be reopened.
ui::Form1& startWithLastFile(WindowEnv& env, const QString& file, const QString& last)
{
    env.settings.set(keys::LoadLastFile, u"1"_s);
    env.settings.setFileList({last});
    ui::Form1& f = env.make();
    f.startUp(file);
    return f;
}
} // namespace

class TestCmdLine : public QObject, FixtureFolder
{
    Q_OBJECT

private slots:
    void fileOpensAtStart_data();
    void fileOpensAtStart();
    void badFileLeavesNoBase_data();
    void badFileLeavesNoBase();
    void hostileFileLeavesNoBase_data();
    void hostileFileLeavesNoBase();

    void options_data();
    void options();
    void programOpensFile();
};

void TestCmdLine::fileOpensAtStart_data()
{
    QTest::addColumn<bool>("loadLast"); // the last file would be reopened without one
    QTest::newRow("last file off") << false;
    QTest::newRow("given file instead of the last one") << true;
}

void TestCmdLine::fileOpensAtStart()
{
    QFETCH(bool, loadLast);
    const QString last = sampleBase(u"прошлая.qb0"_s, 2);
    const QString given = sampleBase(u"новая база.qb4"_s, 3);
    WindowEnv env;
    env.settings.set(keys::LoadLastFile, loadLast ? u"1"_s : u"0"_s);
    env.settings.setFileList({last});
    ui::Form1& f = env.make();
    f.startUp(given);

    QCOMPARE(env.messages.texts(), QStringList());
    QCOMPARE(f.BaseName, given);
    QCOMPARE(f.BaseNF, u"новая база.qb4"_s);
    QVERIFY(!f.EditBase);
    QCOMPARE(f.Combo1->count(), 3);
    QCOMPARE(f.txtQuestion->toPlainText(), u"Вопрос номер 1"_s);
    QCOMPARE(f.Marquee1->Caption(), u" новая база.qb4 "_s);
    QCOMPARE(f.Marquee3->Caption(), u" 3 "_s);
    QCOMPARE(env.settings.fileList().mid(0, 2), (QStringList{given, last}));
}

void TestCmdLine::badFileLeavesNoBase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // empty: the loader's own text, whatever it is
    QTest::addColumn<int>("listed");      // the recent-file command lists what decoded
    QTest::newRow("missing") << u"missing"_s << u"Файл не найден (№53)."_s << 0;
    QTest::newRow("undecodable record") << u"broken"_s << QString() << 1;
}

void TestCmdLine::badFileLeavesNoBase()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(int, listed);
    const QString last = sampleBase(u"прошлая.qb0"_s, 2);
    const QString file = path(kind + u".qb1"_s);
    if (kind == u"broken"_s)
        QVERIFY(writeRawFile(file, secondQuestionUndecodable()));
    WindowEnv env;
    ui::Form1& f = startWithLastFile(env, file, last);

    QCOMPARE(env.messages.count(), 1);
    if (!message.isEmpty())
        QCOMPARE(env.messages.texts(), QStringList{message});
    QVERIFY(f.BaseName.isEmpty());
    QCOMPARE(f.Combo1->count(), listed);
    QCOMPARE(env.settings.fileList().mid(0, 2), (QStringList{last, QString()}));
}

// A FILE that is no base is refused at once: no base, no other file opened in
// its place (the last one is not reopened either), the recent list untouched.
void TestCmdLine::hostileFileLeavesNoBase_data()
{
    addHostileRows();
}

void TestCmdLine::hostileFileLeavesNoBase()
{
    HostileFolder hostile;
    QVERIFY(hostile.isValid());
    const auto [file, failure] = fetchHostileCase(hostile);
    const QString last = sampleBase(u"прошлая.qb0"_s, 2);
    WindowEnv env;
    ui::Form1& f = startWithLastFile(env, file, last);

    QCOMPARE(env.messages.count(), 1);
    QVERIFY2(isFailureText(env.messages.texts().first(), failure),
             qPrintable(env.messages.texts().first()));
    QVERIFY(f.BaseName.isEmpty());
    QCOMPARE(f.Combo1->count(), 0);
    QCOMPARE(f.store().count(), 0);
    QCOMPARE(env.settings.fileList().mid(0, 2), (QStringList{last, QString()}));
}

// ---------------------------------------------------------------------------
// The program itself

namespace {
QProcessEnvironment isolatedEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"HOME"_s, home);
    env.insert(u"XDG_CONFIG_HOME"_s, home + u"/config"_s);
    return env;
}
} // namespace

void TestCmdLine::options_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("display"); // "offscreen": one to draw on; else DISPLAY, unreachable
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // expected in stdout; all of it when it ends a line
    QTest::addColumn<QString>("err"); // the same for stderr
    const QString none;
    const QString offscreen = u"offscreen"_s;
    QTest::newRow("--version, no display")
        << QStringList{u"--version"_s} << none << 0 << u"qbedit 0.07.2\n"_s << QString();
    QTest::newRow("--help, no display")
        << QStringList{u"--help"_s} << none << 0 << u"[FILE]"_s << QString();
    QTest::newRow("two files") << QStringList{u"a.qb0"_s, u"b.qb0"_s} << offscreen << 1 << QString()
                               << u"только один файл"_s;
    QTest::newRow("two files, no display")
        << QStringList{u"a.qb0"_s, u"b.qb0"_s} << none << 1 << QString() << u"только один файл"_s;
    QTest::newRow("unknown option")
        << QStringList{u"--frobnicate"_s} << offscreen << 1 << QString() << u"frobnicate"_s;
    QTest::newRow("unknown option, no display")
        << QStringList{u"--no-such-option"_s} << none << 1 << QString()
        << u"qbedit: Неизвестный параметр «no-such-option».\n"_s;
    // One message, in Russian, and status 1 instead of the toolkit's abort.
    QTest::newRow("a start, no display")
        << QStringList() << none << 1 << QString()
        << u"qbedit: дисплей не задан (переменные DISPLAY и WAYLAND_DISPLAY пусты); редактору "
           u"нужен графический сеанс\n"_s;
    QTest::newRow("a start, display not there")
        << QStringList{u"a.qb0"_s} << u":97"_s << 1 << QString()
        << u"qbedit: не удалось подключиться к дисплею «:97»; редактору нужен графический "
           u"сеанс\n"_s;
}

void TestCmdLine::options()
{
    QFETCH(QStringList, args);
    QFETCH(QString, display);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcessEnvironment env = isolatedEnvironment(path(u"home"_s));
    if (display != u"offscreen"_s) {
        // A window system that is not there: making a window would fail.
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        if (!display.isEmpty())
            env.insert(u"DISPLAY"_s, display);
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QBEDIT_PATH), args);
    QVERIFY(p.waitForFinished(60000));
    const QString stdOut = QString::fromUtf8(p.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    for (const auto& [got, expected] : {std::pair{stdOut, out}, std::pair{stdErr, err}}) {
        if (expected.endsWith(u'\n'))
            QCOMPARE(got, expected);
        else
            QVERIFY2(got.contains(expected), qPrintable(got));
    }
}

// main() hands the FILE, as a full path, to the start-up: the base ends up on
// the recent list of the settings the program used.
void TestCmdLine::programOpensFile()
{
    const QString base = sampleBase(u"из командной строки.qb2"_s, 2);
    const QString home = path(u"home"_s);
    QVERIFY(QDir().mkpath(home));
    QProcess p;
    QProcessEnvironment env = isolatedEnvironment(home);
    env.insert(u"QBEDIT_EXIT_AFTER_SHOW"_s, u"1"_s);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(path(QString()));
    p.start(QStringLiteral(QBEDIT_PATH), {u"из командной строки.qb2"_s}); // relative
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);

    QStringList lists;
    QDirIterator it(home, {u"*.conf"_s, u"*.ini"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QSettings s(it.next(), QSettings::IniFormat);
        s.beginGroup(u"FileList"_s);
        lists << s.value(u"File1"_s).toString();
    }
    QCOMPARE(lists, QStringList{base});
}

QBE_UI_TEST_MAIN(TestCmdLine)
#include "tst_cmdline.moc"
