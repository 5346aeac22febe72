// `cpack -G DEB` of the build tree: what Debian asks of a package (lintian),
// the same version as the programs, stripped programs, the copyright and the
// changelog where Debian keeps them.

#include "InstallSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace qb::test;

// Builds one package and examines it in two ways: field() asks dpkg-deb for the control data of
// m_deb, unpacked() leads to the files extracted into m_tree. Nothing is installed on the system,
// so no root rights are needed and no maintainer script runs.
class TestPackage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void versionIsTheProgramsOwn();
    void controlFields();
    void dependsOnTheRuntimeLibraries();
    void holdsTheInstalledFiles_data();
    void holdsTheInstalledFiles();
    void programsAreStripped_data();
    void programsAreStripped();
    void changelogNamesThisVersion();
    void copyrightIsMachineReadable();
    void lintianFindsNothing();

private:
    // Gives the value without its closing line end, or an empty string when dpkg-deb fails.
    QString field(const QString& name) const;
    QString unpacked(const QString& relative) const { return m_tree.filePath(relative); }

    // Kept apart from m_tree, since cpack leaves its working files next to the package.
    QTemporaryDir m_out;
    QTemporaryDir m_tree;
    // Both this path and m_deb are set by initTestCase(), and field() depends on the two.
    QString m_dpkgDeb;
    QString m_deb;
};

void TestPackage::initTestCase()
{
    QVERIFY(m_out.isValid() && m_tree.isValid());
    m_dpkgDeb = tool("dpkg-deb");
    QVERIFY2(!m_dpkgDeb.isEmpty(), "dpkg-deb is missing (scripts/deps.sh)");
    // -G selects the one generator whatever the configuration lists, and -B moves the output out
    // of the build tree, so a package left there earlier cannot be picked up.
    const Run r = run(QStringLiteral(CPACK_COMMAND),
                      {u"--config"_s, QStringLiteral(BUILD_DIR "/CPackConfig.cmake"), u"-G"_s,
                       u"DEB"_s, u"-B"_s, m_out.path()});
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
    const QStringList debs = QDir(m_out.path()).entryList({u"*.deb"_s}, QDir::Files);
    // Exactly one package is required; with several, debs[0] would be an arbitrary choice, and
    // with none it would be out of range.
    QVERIFY2(debs.size() == 1, qPrintable(r.output));
    m_deb = m_out.filePath(debs[0]);
    const Run x = run(m_dpkgDeb, {u"-x"_s, m_deb, m_tree.path()});
    QVERIFY2(x.exitCode == 0, qPrintable(x.output));
}

QString TestPackage::field(const QString& name) const
{
    // The channels are separated so that a warning from dpkg-deb cannot become part of the value.
    const Run r =
        run(m_dpkgDeb, {u"-f"_s, m_deb, name}, QProcessEnvironment::systemEnvironment(), true);
    return r.exitCode == 0 ? r.output.trimmed() : QString();
}

// One spelling of the version: what the programs print is what dpkg and apt show.
void TestPackage::versionIsTheProgramsOwn()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    for (const QString& program : {u"qbedit"_s, u"qbtool"_s}) {
        const Run r = run(unpacked(u"usr/bin/"_s + program), {u"--version"_s}, env, true);
        QCOMPARE(r.exitCode, 0);
        // An exact comparison, possible because stderr is kept apart: the name, a space, the
        // package's version and a line end.
        QCOMPARE(r.output, program + u' ' + field(u"Version"_s) + u'\n');
    }
    // The loop only proves that programs and package agree; the literal fixes the version they
    // agree on.
    QCOMPARE(field(u"Version"_s), u"0.07.2"_s);
    // The architecture is read from the package, so the expected file name holds on any machine
    // that builds it.
    QCOMPARE(QFileInfo(m_deb).fileName(),
             u"qbedit_0.07.2_"_s + field(u"Architecture"_s) + u".deb"_s);
}

void TestPackage::controlFields()
{
    QCOMPARE(field(u"Package"_s), u"qbedit"_s);
    QCOMPARE(field(u"Maintainer"_s), u"qbedit developers <qbedit@example.org>"_s);
    // The summary line, then a long description of whole paragraphs.
    const QStringList description = field(u"Description"_s).split(u'\n');
    // The summary and at least three lines of long description.
    QVERIFY2(description.size() >= 4, qPrintable(description.join(u'\n')));
    QVERIFY(!description[0].isEmpty() && description[0].size() <= 80);
    // In a control file a continuation line begins with a space; the trimming in field() touches
    // only the two ends of the value, so these spaces survive.
    for (const QString& line : description.mid(1))
        QVERIFY2(line.startsWith(u' ') && line.size() <= 80, qPrintable(line));
}

void TestPackage::dependsOnTheRuntimeLibraries()
{
    // A substring is enough, so a version bound or a longer package name such as libqt6core6t64
    // still matches.
    const QString depends = field(u"Depends"_s);
    for (const QString& lib : {u"libqt6core6"_s, u"libqt6gui6"_s, u"libqt6widgets6"_s,
                               u"libqt6svg6"_s, u"libcsv3"_s, u"libhunspell-1.7-0"_s})
        QVERIFY2(depends.contains(lib), qPrintable(depends));
}

void TestPackage::holdsTheInstalledFiles_data()
{
    QTest::addColumn<QString>("file");
    for (const char* file :
         {"usr/bin/qbedit", "usr/bin/qbtool", "usr/share/applications/qbedit.desktop",
          "usr/share/mime/packages/qbedit.xml", "usr/share/icons/hicolor/scalable/apps/qbedit.svg",
          "usr/share/metainfo/org.example.qbedit.metainfo.xml", "usr/share/doc/qbedit/copyright",
          "usr/share/doc/qbedit/changelog.gz", "usr/share/man/man1/qbedit.1.gz",
          "usr/share/man/man1/qbtool.1.gz", "usr/share/man/ru/man1/qbedit.1.gz",
          "usr/share/man/ru/man1/qbtool.1.gz"})
        QTest::newRow(file) << QString::fromLatin1(file);
}

void TestPackage::holdsTheInstalledFiles()
{
    QFETCH(QString, file);
    QVERIFY(QFileInfo(unpacked(file)).isFile());
}

void TestPackage::programsAreStripped_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("qbedit") << u"usr/bin/qbedit"_s;
    QTest::newRow("qbtool") << u"usr/bin/qbtool"_s;
}

void TestPackage::programsAreStripped()
{
    QFETCH(QString, program);
    const QString file = tool("file");
    QVERIFY2(!file.isEmpty(), "file is missing (scripts/deps.sh)");
    // -b leaves the file's name out of the answer, so the path cannot supply a matching word.
    const Run r = run(file, {u"-b"_s, unpacked(program)});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.output.contains(u"ELF"_s), qPrintable(r.output));
    // The comma matters: a program with symbols is reported as ", not stripped", which contains
    // "stripped" but not ", stripped".
    QVERIFY2(r.output.contains(u", stripped"_s), qPrintable(r.output));
}

// Debian's changelog form, its newest entry for the version packaged.
void TestPackage::changelogNamesThisVersion()
{
    const QString changelog = gunzipText(unpacked(u"usr/share/doc/qbedit/changelog.gz"_s));
    // Without the multiline option ^ matches only at the start of the text, so this is the topmost
    // entry. From "qbedit (0.07.2) unstable; urgency=medium" the capture is "0.07.2". An
    // unreadable gzip file gives an empty text and fails as well.
    const QRegularExpression head(uR"re(^qbedit \(([^)]+)\) \w+; urgency=\w+\n)re"_s);
    const auto m = head.match(changelog);
    QVERIFY2(m.hasMatch(), qPrintable(changelog));
    QCOMPARE(m.captured(1), field(u"Version"_s));
    // The form is strict about spacing: one space before the dashes, two between the address and
    // the date, and a day of two digits.
    const QRegularExpression trailer(
        u"\n -- qbedit developers <qbedit@example.org>  \\w{3}, \\d\\d \\w{3} \\d{4} "
        u"\\d\\d:\\d\\d:\\d\\d [+-]\\d{4}\n"_s);
    QVERIFY2(trailer.match(changelog).hasMatch(), qPrintable(changelog));
}

void TestPackage::copyrightIsMachineReadable()
{
    const QString copyright = readText(unpacked(u"usr/share/doc/qbedit/copyright"_s));
    // The Format field has to open the file, hence startsWith() rather than contains().
    QVERIFY(copyright.startsWith(
        u"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"_s));
    QVERIFY(copyright.contains(u"\nFiles: *\n"_s));
    QVERIFY(copyright.contains(u"\nLicense: GPL-3+\n"_s));
    QVERIFY(copyright.contains(u"/usr/share/common-licenses/GPL-3"_s));
    // The licence the copyright names is the one the sources carry.
    const QString system = readText(u"/usr/share/common-licenses/GPL-3"_s);
    // Systems other than Debian's family may lack this file; readText() then returns an empty
    // string and the comparison is left out.
    if (!system.isEmpty())
        QCOMPARE(readText(QStringLiteral(SOURCE_DIR "/LICENSE")), system);
}

// Errors and warnings fail; informational tags (such as the file format's own
// word "Informations" taken for a misspelling) are only listed.
void TestPackage::lintianFindsNothing()
{
    const QString lintian = tool("lintian");
    QVERIFY2(!lintian.isEmpty(), "lintian is missing (scripts/deps.sh)");
    // --info adds explanations to the tags, so the output shown on failure tells what each finding
    // means.
    const Run r = run(lintian, {u"--fail-on"_s, u"error,warning"_s, u"--info"_s, m_deb});
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
    // A second check beside the exit status: error and warning tags begin a line with "E: " or "W:
    // ", and the multiline option lets ^ find them on any line.
    const QRegularExpression tag(u"^[EW]: "_s, QRegularExpression::MultilineOption);
    QVERIFY2(!tag.match(r.output).hasMatch(), qPrintable(r.output));
}

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
