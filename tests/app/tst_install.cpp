// `cmake --install` into a scratch DESTDIR: the programs, the desktop entry,
// the file type and the icon, checked with the desktop's own validators.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Run
{
    int exitCode = -1;
    QString output; // stdout and stderr
};

Run run(const QString& program, const QStringList& args,
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

} // namespace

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
    void entryOpensTheType();
    void installedProgramsRun_data();
    void installedProgramsRun();
    void debianPackage();

private:
    QString installed(const QString& relative) const { return m_root + u"/usr/"_s + relative; }

    QTemporaryDir m_dir;
    QString m_root;
};

void TestInstall::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_root = m_dir.path();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DESTDIR"_s, m_root);
    const Run r = run(QStringLiteral(CMAKE_COMMAND),
                      {u"--install"_s, QStringLiteral(BUILD_DIR), u"--prefix"_s, u"/usr"_s}, env);
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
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
}

void TestInstall::installedFiles()
{
    QFETCH(QString, file);
    QFETCH(bool, executable);
    const QFileInfo info(installed(file));
    QVERIFY2(info.isFile(), qPrintable(info.filePath()));
    QCOMPARE(info.isExecutable(), executable);
}

void TestInstall::desktopEntryIsValid()
{
    const QString validator = tool("desktop-file-validate");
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
                                installed(u"share/icons/hicolor/scalable/apps/qbedit.svg"_s)}) {
        const Run r = run(xmllint, {u"--noout"_s, file});
        QVERIFY2(r.exitCode == 0 && r.output.isEmpty(), qPrintable(file + u": "_s + r.output));
    }
}

// The database built from the package gives each of the seven extensions the
// one type, and no other.
void TestInstall::everyExtensionHasTheType()
{
    const QString updater = tool("update-mime-database");
    if (updater.isEmpty())
        QSKIP("update-mime-database is missing (package shared-mime-info)");
    const QString mime = installed(u"share/mime"_s);
    const Run r = run(updater, {mime});
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
    const QString globs = readText(mime + u"/globs2"_s);
    QStringList found;
    for (const QString& line : globs.split(u'\n')) {
        if (!line.startsWith(u'#') && !line.isEmpty())
            found << line.section(u':', 1);
    }
    found.sort();
    QStringList expected;
    for (int t = 0; t <= 6; ++t)
        expected << u"application/x-qbedit-base:*.qb"_s + QString::number(t);
    QCOMPARE(found, expected);
}

void TestInstall::entryOpensTheType()
{
    const QString entry = readText(installed(u"share/applications/qbedit.desktop"_s));
    const QString types = readText(installed(u"share/mime/packages/qbedit.xml"_s));
    const QRegularExpression typeAttr(uR"re(<mime-type type="([^"]+)")re"_s);
    const QString type = typeAttr.match(types).captured(1);
    QVERIFY(!type.isEmpty());
    QVERIFY(entry.split(u'\n').contains(u"MimeType="_s + type + u';'));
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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    const Run r = run(installed(u"bin/"_s + program), {u"--version"_s}, env);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.output.contains(program + u" 0.07.2\n"_s), qPrintable(r.output));
}

// cpack -G DEB: the same files under /usr, the Qt libraries as dependencies.
void TestInstall::debianPackage()
{
    const QString dpkgDeb = tool("dpkg-deb");
    QVERIFY2(!dpkgDeb.isEmpty(), "dpkg-deb is missing");
    QTemporaryDir out;
    const Run r = run(QStringLiteral(CPACK_COMMAND),
                      {u"--config"_s, QStringLiteral(BUILD_DIR "/CPackConfig.cmake"), u"-G"_s,
                       u"DEB"_s, u"-B"_s, out.path()});
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
    const QStringList debs = QDir(out.path()).entryList({u"qbedit_0.7.2_*.deb"_s}, QDir::Files);
    QVERIFY2(debs.size() == 1, qPrintable(r.output));
    const QString deb = out.filePath(debs[0]);

    const Run depends = run(dpkgDeb, {u"-f"_s, deb, u"Depends"_s});
    QCOMPARE(depends.exitCode, 0);
    for (const QString& lib :
         {u"libqt6core6"_s, u"libqt6gui6"_s, u"libqt6widgets6"_s, u"libqt6svg6"_s, u"libcsv3"_s})
        QVERIFY2(depends.output.contains(lib), qPrintable(depends.output));

    const Run contents = run(dpkgDeb, {u"-c"_s, deb});
    QCOMPARE(contents.exitCode, 0);
    for (const QString& file :
         {u"./usr/bin/qbedit"_s, u"./usr/bin/qbtool"_s,
          u"./usr/share/applications/qbedit.desktop"_s, u"./usr/share/mime/packages/qbedit.xml"_s,
          u"./usr/share/icons/hicolor/scalable/apps/qbedit.svg"_s})
        QVERIFY2(contents.output.contains(file + u'\n'), qPrintable(file));
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
