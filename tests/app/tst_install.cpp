// `cmake --install` into a scratch DESTDIR: the programs, the desktop entry,
// the file type, the icon, the metainfo and the manual pages, checked with the
// desktop's and Debian's own validators.

#include "InstallSupport.h"

#include <QDir>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace qb::test;

namespace {

// The installed programs, run as a user with no display would run them.
QProcessEnvironment programEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform plugin lets qbedit start where no window system runs.
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // LC_ALL outranks LANG and the other LC_ variables, so the locale of whoever runs the tests
    // cannot change the output. The UTF-8 charset matters because run() decodes what it reads as
    // UTF-8.
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    return env;
}

// No match, or a pattern without a group, gives an empty string rather than an error, so a caller
// that needs the value has to test for that.
QString firstCapture(const QString& text, const QString& pattern)
{
    return QRegularExpression(pattern).match(text).captured(1);
}

// Every long and short option a program's --help lists ("-h", "--help", ...).
QStringList helpOptions(const QString& help)
{
    QStringList options;
    // Two spaces, an optional short option with its comma, then the long one: "  -h, --help" gives
    // "-h" and "--help", "  --seed" only "--seed". The multiline option lets ^ match at each line;
    // without it only the start of the text could match.
    static const QRegularExpression line(uR"re(^  (?:(-[\w?]), )?(--[\w-]+))re"_s,
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(help); it.hasNext();) {
        const auto m = it.next();
        // When the line has no short form, group 1 takes no part in the match; adding it
        // regardless would put an empty name on the list.
        if (m.hasCaptured(1))
            options << m.captured(1);
        options << m.captured(2);
    }
    return options;
}

// The commands of qbtool's help: the first word of each line below "Команды:".
QStringList helpCommands(const QString& help)
{
    QStringList commands;
    // The first section() keeps what follows the heading, the second cuts at the first blank line.
    // Without the heading the block is empty and so is the list, which a caller must not take for
    // success.
    const QString block = help.section(u"Команды:\n"_s, 1).section(u"\n\n"_s, 0, 0);
    for (const QString& line : block.split(u'\n', Qt::SkipEmptyParts))
        commands << line.trimmed().section(u' ', 0, 0);
    // A command shown on several lines, say once per form of its arguments, counts once; the order
    // of first appearance stays.
    commands.removeDuplicates();
    return commands;
}

// The heads of a page's items: the line after each ".TP" or ".TQ".
QStringList itemLines(const QString& page)
{
    QStringList items;
    const QStringList lines = page.split(u'\n');
    // The bound stops one short of the last line, so a macro that ends the page has no head to
    // offer and lines[i + 1] stays in range.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == u".TP"_s || lines[i] == u".TQ"_s)
            items << lines[i + 1];
    }
    return items;
}

} // namespace

// Checks one installed tree. initTestCase() runs before the other slots and fills the scratch
// folder; the tests then reach it through installed(). The tests that need the MIME database build
// it themselves inside that tree, so each can also be run alone.
class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installedFiles_data();
    void installedFiles();
    void desktopEntryIsValid();
    void mimePackageIsValid();
    void everyExtensionHasTheType();
    void baseWithoutExtensionIsKnown_data();
    void baseWithoutExtensionIsKnown();
    void entryOpensTheType();
    void installedProgramsRun_data();
    void installedProgramsRun();
    void programsSpeakRussian_data();
    void programsSpeakRussian();
    void manualPagesRender_data();
    void manualPagesRender();
    void manualPagesCoverTheHelp_data();
    void manualPagesCoverTheHelp();
    void metainfoIsValid();
    void completionOffersWhatTheCommandTakes_data();
    void completionOffersWhatTheCommandTakes();

private:
    // The path is given without a leading slash: "bin/qbedit" becomes m_root + "/usr/bin/qbedit".
    // The "/usr" here has to agree with the --prefix that initTestCase() passes.
    QString installed(const QString& relative) const { return m_root + u"/usr/"_s + relative; }
    // Gives an empty string when the program fails to start or exits with anything but 0, so
    // callers check the text before they parse it.
    QString help(const QString& program, const QStringList& args = {u"--help"_s}) const;

    // Owns the scratch tree and removes it when the test object is destroyed.
    QTemporaryDir m_dir;
    // Empty until initTestCase() sets it. With an empty root installed() would name the real /usr,
    // so nothing may ask for a path earlier.
    QString m_root;
};

void TestInstall::initTestCase()
{
    // A failure in initTestCase() makes Qt Test skip every test function, so none of them runs
    // against a missing or half-filled tree.
    QVERIFY(m_dir.isValid());
    m_root = m_dir.path();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // DESTDIR is put in front of the absolute install paths, so the files land in m_root/usr while
    // the prefix the install works with remains /usr. No root rights are needed.
    env.insert(u"DESTDIR"_s, m_root);
    const Run r = run(QStringLiteral(CMAKE_COMMAND),
                      {u"--install"_s, QStringLiteral(BUILD_DIR), u"--prefix"_s, u"/usr"_s}, env);
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
}

QString TestInstall::help(const QString& program, const QStringList& args) const
{
    const Run r = run(installed(u"bin/"_s + program), args, programEnvironment());
    return r.exitCode == 0 ? r.output : QString();
}

void TestInstall::installedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("executable");
    QTest::newRow("editor") << u"bin/qbedit"_s << true;
    QTest::newRow("tool") << u"bin/qbtool"_s << true;
    QTest::newRow("desktop entry") << u"share/applications/qbedit.desktop"_s << false;
    QTest::newRow("file type") << u"share/mime/packages/qbedit.xml"_s << false;
    QTest::newRow("icon") << u"share/icons/hicolor/scalable/apps/qbedit.svg"_s << false;
    QTest::newRow("metainfo") << u"share/metainfo/org.example.qbedit.metainfo.xml"_s << false;
    QTest::newRow("copyright") << u"share/doc/qbedit/copyright"_s << false;
    QTest::newRow("changelog") << u"share/doc/qbedit/changelog.gz"_s << false;
    QTest::newRow("bash completion") << u"share/bash-completion/completions/qbtool"_s << false;
    // Two programs, each with a default and a Russian page, add four rows to the nine above.
    for (const QString& page : {u"qbedit"_s, u"qbtool"_s}) {
        QTest::addRow("%s(1)", qPrintable(page))
            << u"share/man/man1/"_s + page + u".1.gz"_s << false;
        QTest::addRow("%s(1), Russian", qPrintable(page))
            << u"share/man/ru/man1/"_s + page + u".1.gz"_s << false;
    }
}

void TestInstall::installedFiles()
{
    QFETCH(QString, file);
    QFETCH(bool, executable);
    const QFileInfo info(installed(file));
    QVERIFY2(info.isFile(), qPrintable(info.filePath()));
    // Compared both ways: a program without the execute bit fails, and so does a data file that
    // has it.
    QCOMPARE(info.isExecutable(), executable);
}

void TestInstall::desktopEntryIsValid()
{
    const QString validator = tool("desktop-file-validate");
    // A missing validator is a failure, not a skip, so a machine without the tools cannot pass by
    // checking nothing.
    QVERIFY2(!validator.isEmpty(), "desktop-file-validate is missing (scripts/deps.sh)");
    const Run r = run(validator, {installed(u"share/applications/qbedit.desktop"_s)});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.output, QString()); // no hints or warnings either
}

void TestInstall::mimePackageIsValid()
{
    const QString xmllint = tool("xmllint");
    QVERIFY2(!xmllint.isEmpty(), "xmllint is missing (scripts/deps.sh)");
    for (const QString& file : {installed(u"share/mime/packages/qbedit.xml"_s),
                                installed(u"share/icons/hicolor/scalable/apps/qbedit.svg"_s),
                                installed(u"share/metainfo/org.example.qbedit.metainfo.xml"_s)}) {
        // --noout suppresses the parsed document, leaving only complaints, which is why any output
        // at all counts as a failure. Without a schema this tests well-formedness only.
        const Run r = run(xmllint, {u"--noout"_s, file});
        QVERIFY2(r.exitCode == 0 && r.output.isEmpty(), qPrintable(file + u": "_s + r.output));
    }
}

// The database built from the package gives each of the seven extensions the
// one type, and no other.
void TestInstall::everyExtensionHasTheType()
{
    const QString updater = tool("update-mime-database");
    QVERIFY2(!updater.isEmpty(), "update-mime-database is missing (scripts/deps.sh)");
    const QString mime = installed(u"share/mime"_s);
    const Run r = run(updater, {mime});
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
    const QString globs = readText(mime + u"/globs2"_s);
    QStringList found;
    for (const QString& line : globs.split(u'\n')) {
        // A line reads weight:type:pattern. Taking the fields from index 1 on drops the weight, so
        // "50:application/x-qbedit-base:*.qb0" becomes "application/x-qbedit-base:*.qb0".
        if (!line.startsWith(u'#') && !line.isEmpty())
            found << line.section(u':', 1);
    }
    // The file's own order is not what is tested. The expected list comes out sorted already, as
    // its entries differ only in the digit 0 to 6.
    found.sort();
    QStringList expected;
    for (int t = 0; t <= 6; ++t)
        expected << u"application/x-qbedit-base:*.qb"_s + QString::number(t);
    QCOMPARE(found, expected);
}

void TestInstall::baseWithoutExtensionIsKnown_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("type");
    const QByteArray info = "Section Informations\r\n    Year=2001\r\n    Version=0.07.2\r\n"
                            "End Section\r\n\r\n";
    const QByteArray questions = "Section Questions\r\n    \x01\xc2\xee\xef\xf0\xee\xf1\r\n";
    // The first two rows differ in which section opens the file; the type has to be recognised
    // from the content in both cases, as neither name has an extension.
    QTest::newRow("information first")
        << u"база"_s << info + questions << u"application/x-qbedit-base"_s;
    QTest::newRow("no information") << u"вопросы"_s << questions << u"application/x-qbedit-base"_s;
    QTest::newRow("other text") << u"заметки"_s << QByteArray("Section Notes\r\nwords\r\n")
                                << u"text/plain"_s;
    // By its content alone this would be plain text, so only the name can lead to the expected
    // type.
    QTest::newRow("the extension wins over the text")
        << u"заметки.qb3"_s << QByteArray("just text\n") << u"application/x-qbedit-base"_s;
}

// What a file manager shows: the system's database with the package's type in it.
void TestInstall::baseWithoutExtensionIsKnown()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, type);
    const QString updater = tool("update-mime-database");
    QVERIFY2(!updater.isEmpty(), "update-mime-database is missing (scripts/deps.sh)");
    const QString share = installed(u"share"_s);
    // The database is rebuilt for each row, so this test does not depend on
    // everyExtensionHasTheType() having run.
    QVERIFY(run(updater, {share + u"/mime"_s}).exitCode == 0);
    QTemporaryDir files;
    // This folder is never created, which keeps types registered in the home of the user running
    // the tests out of the result.
    qputenv("XDG_DATA_HOME", QFile::encodeName(files.filePath(u"no-user-types"_s)));
    // The scratch tree comes first; /usr/share supplies the general types, such as the text/plain
    // one row expects. Both variables are set before the QMimeDatabase is used, since they tell it
    // where to look. They stay set in this process, and programs started later inherit them.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(share + u":/usr/share"_s));

    QFile f(files.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(content), content.size());
    // The database opens the file by its name, so the buffered content has to reach the disk
    // first.
    f.close();
    QCOMPARE(QMimeDatabase().mimeTypeForFile(f.fileName()).name(), type);
}

void TestInstall::entryOpensTheType()
{
    const QString entry = readText(installed(u"share/applications/qbedit.desktop"_s));
    const QString types = readText(installed(u"share/mime/packages/qbedit.xml"_s));
    // The type's name is taken from the installed package, not written out again, so the entry and
    // the package are compared with each other.
    const QString type = firstCapture(types, u"<mime-type type=\"([^\"]+)\""_s);
    QVERIFY(!type.isEmpty());
    // Whole lines are compared: the entry must list this one type, closed by its semicolon, and a
    // further type on the line would fail.
    QVERIFY(entry.split(u'\n').contains(u"MimeType="_s + type + u';'));
    // %f stands for a single file, in keeping with the editor, which refuses two files on its
    // command line.
    QVERIFY(entry.split(u'\n').contains(u"Exec=qbedit %f"_s));
    QVERIFY(entry.split(u'\n').contains(u"Icon=qbedit"_s));
}

void TestInstall::installedProgramsRun_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("qbedit") << u"qbedit"_s;
    QTest::newRow("qbtool") << u"qbtool"_s;
}

void TestInstall::installedProgramsRun()
{
    QFETCH(QString, program);
    const Run r = run(installed(u"bin/"_s + program), {u"--version"_s}, programEnvironment());
    QCOMPARE(r.exitCode, 0);
    // run() merges the two channels here, so the version line is searched for instead of being
    // compared with the whole output.
    QVERIFY2(r.output.contains(program + u" 0.07.2\n"_s), qPrintable(r.output));
}

void TestInstall::programsSpeakRussian_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("qbtool --help")
        << u"qbtool"_s << QStringList{u"--help"_s} << 0 << u"Использование: "_s;
    QTest::newRow("qbtool --help-all")
        << u"qbtool"_s << QStringList{u"--help-all"_s} << 0 << u"Параметры:"_s;
    // In these rows qbtool answers a wrong command line with status 2, and a request for help with
    // 0.
    QTest::newRow("qbtool, unknown option")
        << u"qbtool"_s << QStringList{u"--frobnicate"_s} << 2 << u"«frobnicate»"_s;
    QTest::newRow("qbtool, option without its value")
        << u"qbtool"_s << QStringList{u"sample"_s, u"out.qb0"_s, u"--seed"_s} << 2 << u"«--seed»"_s;
    QTest::newRow("qbtool, no command")
        << u"qbtool"_s << QStringList() << 2 << u"не указана команда"_s;
    QTest::newRow("qbedit --help")
        << u"qbedit"_s << QStringList{u"--help"_s} << 0 << u"Использование: "_s;
}

// The toolkit's own texts (usage, option captions, parser errors) come in the
// programs' language too, whatever the user's locale.
void TestInstall::programsSpeakRussian()
{
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    // The working folder of the program, so that a relative name such as out.qb0 could only be
    // written here and goes away with the folder.
    QTemporaryDir work;
    QProcessEnvironment env = programEnvironment();
    env.insert(u"LANG"_s, u"C"_s);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(work.path());
    // Help goes to one channel and errors may go to the other; merged, one search covers both.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(installed(u"bin/"_s + program), args);
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAll());
    QCOMPARE(p.exitCode(), exitCode);
    QVERIFY2(out.contains(expected), qPrintable(out));
    // A Russian phrase in the output does not rule out English ones next to it, so each row is
    // also searched for the toolkit's English wording.
    for (const QString& english :
         {u"Usage:"_s, u"Options:"_s, u"Arguments:"_s, u"Displays"_s, u"Unknown option"_s,
          u"Missing value"_s, u"version information"_s})
        QVERIFY2(!out.contains(english), qPrintable(english + u" in: "_s + out));
}

void TestInstall::manualPagesRender_data()
{
    QTest::addColumn<QString>("page");
    for (const QString& dir : {u"man1"_s, u"ru/man1"_s}) {
        for (const QString& program : {u"qbedit"_s, u"qbtool"_s})
            QTest::addRow("%s/%s", qPrintable(dir), qPrintable(program))
                << dir + u'/' + program + u".1.gz"_s;
    }
}

// man's own check: groff reports no warning, and the page says what it is.
void TestInstall::manualPagesRender()
{
    QFETCH(QString, page);
    const QString man = tool("man");
    QVERIFY2(!man.isEmpty(), "man is missing (scripts/deps.sh)");
    QProcessEnvironment env = programEnvironment();
    // A fixed width keeps the line breaks, and with them the text compared below, independent of
    // the terminal.
    env.insert(u"MANWIDTH"_s, u"80"_s);
    // -l reads the named file instead of searching the manual path, so a page installed on the
    // system cannot be shown in its place. The channels are kept apart because the warnings arrive
    // on stderr, which has to be empty.
    const Run r =
        run(man, {u"--warnings"_s, u"-l"_s, installed(u"share/man/"_s + page)}, env, true);
    QCOMPARE(r.errors, QString());
    QCOMPARE(r.exitCode, 0);
    // "ru/man1/qbtool.1.gz" is cut to "qbtool.1.gz" at the last slash, then to "qbtool" at the
    // first dot.
    const QString program = page.section(u'/', -1).section(u'.', 0, 0);
    const QString section = page.startsWith(u"ru/"_s) ? u"ИМЯ"_s : u"NAME"_s;
    QVERIFY2(r.output.contains(section + u"\n       "_s + program + u" - "_s),
             qPrintable(r.output));
}

void TestInstall::manualPagesCoverTheHelp_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("dir");
    for (const QString& dir : {u"man1"_s, u"ru/man1"_s}) {
        for (const QString& program : {u"qbedit"_s, u"qbtool"_s})
            QTest::addRow("%s/%s", qPrintable(dir), qPrintable(program)) << program << dir;
    }
}

// Each option and command the program's help lists has its place on both pages,
// so that one added later cannot go undocumented.
void TestInstall::manualPagesCoverTheHelp()
{
    QFETCH(QString, program);
    QFETCH(QString, dir);
    const QString text = help(program);
    QStringList options = helpOptions(text);
    // help() returns nothing on failure and helpOptions() finds nothing in a text of another
    // layout; either would leave the loops below with nothing to check, so two known options are
    // required first.
    QVERIFY2(options.contains(u"--version"_s) && options.contains(u"-h"_s), qPrintable(text));
    // Each of qbtool's commands has options of its own, listed by its own help.
    for (const QString& command : program == u"qbtool"_s ? helpCommands(text) : QStringList()) {
        // Only its own help is left out; the loop over the commands below still requires "help" on
        // the page.
        if (command == u"help"_s)
            continue;
        const QString own = help(program, {u"help"_s, command});
        // An empty text from a failed call stops here instead of quietly adding no options.
        QVERIFY2(own.contains(u' ' + command + u' '), qPrintable(command + u": "_s + own));
        options += helpOptions(own);
    }
    const QString page = gunzipText(installed(u"share/man/"_s + dir + u'/' + program + u".1.gz"_s));
    QVERIFY(!page.isEmpty());
    const QStringList items = itemLines(page);
    const auto documented = [&](QString word) {
        // The replacement comes before escape(), which then makes the added backslashes literal
        // for the pattern.
        word.replace(u"-"_s, u"\\-"_s); // in roff a minus is "\-"
        // The word must stand alone. "-h" is sought as "\-h", which also occurs inside "\-\-help",
        // but there a minus precedes it and the lookbehind refuses. Likewise "\-\-help" is not
        // found in "\-\-help\-all", because a backslash follows. A command "info" is not satisfied
        // by "\-\-info" either.
        const QRegularExpression named(u"(?<![\\w\\\\-])"_s + QRegularExpression::escape(word) +
                                       u"(?![\\w\\\\])"_s);
        return std::any_of(items.begin(), items.end(),
                           [&](const QString& item) { return named.match(item).hasMatch(); });
    };
    for (const QString& option : options)
        QVERIFY2(documented(option), qPrintable(option));
    for (const QString& command : helpCommands(text))
        QVERIFY2(documented(command), qPrintable(command));
    // Known names guard against a help layout that the two parsers no longer understand: empty
    // lists would let the loops above pass.
    if (program == u"qbtool"_s) {
        QVERIFY2(helpCommands(text).contains(u"sample"_s), qPrintable(text));
        QVERIFY2(options.contains(u"--seed"_s) && options.contains(u"--dictionary"_s),
                 qPrintable(options.join(u' ')));
    }
}

// What software centres read: valid, and in step with the entry, the type and
// the programs' version.
void TestInstall::metainfoIsValid()
{
    const QString validator = tool("appstreamcli");
    QVERIFY2(!validator.isEmpty(), "appstreamcli is missing (scripts/deps.sh)");
    const QString file = installed(u"share/metainfo/org.example.qbedit.metainfo.xml"_s);
    // --no-net keeps the result independent of a connection, as linked addresses are not fetched.
    const Run r = run(validator, {u"validate"_s, u"--no-net"_s, u"--pedantic"_s, file});
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
    // Exit status 0 does not exclude milder findings, so the output is searched for warning and
    // information tags as well.
    QVERIFY2(!r.output.contains(u"W:"_s) && !r.output.contains(u"I:"_s), qPrintable(r.output));

    const QString info = readText(file);
    const QString entry =
        firstCapture(info, u"<launchable type=\"desktop-id\">([^<]+)</launchable>"_s);
    // The launchable id is the file name of the desktop entry, so it has to exist under that name
    // in the installed tree.
    QVERIFY2(QFileInfo::exists(installed(u"share/applications/"_s + entry)), qPrintable(entry));
    const QString types = readText(installed(u"share/mime/packages/qbedit.xml"_s));
    QCOMPARE(firstCapture(info, u"<mediatype>([^<]+)</mediatype>"_s),
             firstCapture(types, u"<mime-type type=\"([^\"]+)\""_s));
    const Run version = run(installed(u"bin/qbedit"_s), {u"--version"_s}, programEnvironment());
    // firstCapture() takes the first release element, so the newest release must head the list.
    // The whole output is compared: "qbedit ", the version and a line end, nothing else.
    QCOMPARE(u"qbedit "_s + firstCapture(info, u"<release version=\"([^\"]+)\""_s) + u'\n',
             version.output);
}

void TestInstall::completionOffersWhatTheCommandTakes_data()
{
    QTest::addColumn<QString>("line"); // the words before the cursor, the last one being typed
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("commands") << u"qbtool ex"_s << QStringList{u"export"_s};
    // The script below sorts the offers, so each list here has to be written in sorted order.
    QTest::newRow("the command's options")
        << u"qbtool export --"_s
        << QStringList{u"--format"_s, u"--header"_s, u"--help"_s, u"--info"_s};
    QTest::newRow("no option of another command")
        << u"qbtool info --"_s << QStringList{u"--help"_s};
    // The 3 belongs to --seed and must not be taken for the command; the command is sample.
    QTest::newRow("after an option's value")
        << u"qbtool --seed 3 sample --s"_s << QStringList{u"--seed"_s};
    QTest::newRow("a command for help")
        << u"qbtool help s"_s << QStringList{u"sample"_s, u"split"_s};
    QTest::newRow("an option's value is not an option")
        << u"qbtool check --dictionary --"_s << QStringList();
}

// The installed completion run by bash against the installed program.
void TestInstall::completionOffersWhatTheCommandTakes()
{
    QFETCH(QString, line);
    QFETCH(QStringList, offered);
    const QString bash = tool("bash");
    QVERIFY(!bash.isEmpty());
    QTemporaryDir empty; // no file names among the offers
    QProcessEnvironment env = programEnvironment();
    // The installed folder leads, so the name qbtool finds the scratch copy before any on the
    // system; the rest is for sort.
    env.insert(u"PATH"_s, installed(u"bin"_s) + u":/usr/bin:/bin"_s);
    // The last word is the one being completed. Empty parts are kept, so a line ending in a space
    // would complete an empty word.
    QStringList words = line.split(u' ');
    // "bash" fills $0 and the completion file is $1; after the shift only the words remain. For
    // "qbtool info --" that is three words, and COMP_CWORD is 2, the index of the last. _qbtool is
    // called directly, as bash would on Tab, and leaves its offers in COMPREPLY.
    const QString script =
        u"source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _qbtool; "
        u"printf '%s\\n' \"${COMPREPLY[@]}\" | sort"_s;
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(empty.path());
    p.start(bash, QStringList{u"-c"_s, script, u"bash"_s,
                              installed(u"share/bash-completion/completions/qbtool"_s)} +
                      words);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QString());
    // With no offers printf still prints one empty line; skipping empty parts turns that into the
    // empty list the last row expects.
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
             offered);
}

// A core application is enough, as QMimeDatabase needs no window; the test process itself runs
// without a display.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
