/*
 * Checks how settings are kept: a key with its section, name and default goes through qb::keys to
 * a SettingsStore, which answers with the stored text or the default and saves a change at once.
 * init() gives a test a new folder without a settings file, and HOME points at a made-up home,
 * since the default of Path is looked up there. Other tests put a FIFO, a folder or a huge file in
 * the store file's place, or make writing impossible. The store must then tell its failure handler
 * one time and keep later changes in memory.
 */
#include "base/AppInfo.h"
#include "settings/Conversions.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

#include <sys/stat.h>
#include <unistd.h>

// Lets these types be columns of a QTest table and be taken out with QFETCH. The macro has to
// stand outside any namespace, so it comes before the unnamed one.
Q_DECLARE_METATYPE(qb::keys::Key)
Q_DECLARE_METATYPE(qb::keys::StartFolder)

using namespace Qt::StringLiterals;

namespace {

QString text(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// HOME and XDG_CONFIG_HOME pointed at `home` and `home/.config` while it lives:
// where the documents folder is found, without touching the user's own.
class FakeHome
{
public:
    // The old values are read in the initialisers, before the body overwrites them. qgetenv()
    // gives an empty array for an unset variable and for an empty one, so m_hadConfig keeps the
    // two apart.
    explicit FakeHome(const QString& home)
        : m_home(qgetenv("HOME")), m_config(qgetenv("XDG_CONFIG_HOME")),
          m_hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + u"/.config"_s));
    }
    // Objects may nest if the inner one goes first: pathStartsInDocumentsOrHome() makes one over
    // that of the whole run, and the end of its scope brings back the shared home.
    ~FakeHome()
    {
        qputenv("HOME", m_home);
        if (m_hadConfig)
            qputenv("XDG_CONFIG_HOME", m_config);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    // A copy would put the old environment back at the end of its own life, while the original
    // still counts on the changed one.
    FakeHome(const FakeHome&) = delete;
    FakeHome& operator=(const FakeHome&) = delete;

private:
    QByteArray m_home;
    QByteArray m_config;
    bool m_hadConfig;
};

// Makes `path` a file of the kind named; false when this system cannot.
bool makeSpecial(const QString& kind, const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (kind == u"fifo")
        return ::mkfifo(native.constData(), 0600) == 0;
    if (kind == u"folder")
        return QDir().mkpath(path);
    if (kind == u"link to a device")
        return QFile::link(u"/dev/null"_s, path);
    if (kind == u"huge") {
        // Sparse: no disk is used.
        QFile f(path);
        // qint64(40) << 30 is 42949672960 bytes; shifting a plain int that far would overflow.
        // resize() just sets the length, so no data is written.
        return f.open(QIODevice::WriteOnly) && f.resize(qint64(40) << 30);
    }
    // The pipe is made first, beside the link as path.target, by calling this function again; &&
    // leaves the link unmade if that fails.
    if (kind == u"link to a fifo")
        return makeSpecial(u"fifo"_s, path + u".target"_s) &&
               QFile::link(path + u".target"_s, path);
    return false;
}

// Every failure the store told, in order.
struct FailureLog
{
    // The handler holds the address of this log, so the log can't be moved and must be there as
    // long as the store is used. The tests make it right after the store, before the first read or
    // write.
    explicit FailureLog(qb::SettingsStore& store)
    {
        store.setFailureHandler([this](const QString& message) { messages << message; });
    }
    QStringList messages;
};

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void emptyStoreGivesDefaults_data();
    void emptyStoreGivesDefaults();
    void defaultsOfGetSetting();
    void pathStartsInDocumentsOrHome_data();
    void pathStartsInDocumentsOrHome();
    void roundTrip_data();
    void roundTrip();
    void emptiedKeyIsNotMissing();
    void writeReachesDiskAndOtherInstances();
    void positionIsRealSubsection();
    void fileListFlagAndSectionAreIndependent();
    void nativeStoreUsesAppNameAsOrganisationAndApplication();

    void conversions_data();
    void conversions();
    void typedReaders_data();
    void typedReaders();
    void typedReadersOfAnEmptyStore();

    void unusableFileIsNeverOpened_data();
    void unusableFileIsNeverOpened();
    void unusableNativeFile_data();
    void unusableNativeFile();
    void failedWriteIsKeptAndToldOnce();
    void writableFilesTellNothing_data();
    void writableFilesTellNothing();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
    QTemporaryDir m_homeDir;
    std::unique_ptr<FakeHome> m_home; // a home with a documents folder, for the whole run
};

// Runs before the tables are filled, so emptyStoreGivesDefaults_data() can already name the folder
// it expects. Documents has to exist: without it the home itself would be the default.
void TestSettings::initTestCase()
{
    QVERIFY(m_homeDir.isValid());
    QVERIFY(QDir(m_homeDir.path()).mkpath(u"Documents"_s));
    m_home = std::make_unique<FakeHome>(m_homeDir.path());
}

void TestSettings::cleanupTestCase()
{
    m_home.reset();
}

// m_file is just a name: nothing is created, so a test starts from a missing file unless it makes
// one itself. As this runs before each row, values stored by one row don't reach the next.
void TestSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_file = m_dir->filePath(u"settings.ini"_s);
}

void TestSettings::emptyStoreGivesDefaults_data()
{
    QTest::addColumn<qb::keys::Key>("key");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    using namespace qb::keys;
    const QString documents = QDir::toNativeSeparators(m_homeDir.filePath(u"Documents"_s));
    // Section and name are written out and not taken from the key, since they are what stands in a
    // user's file: renaming one among the keys would lose stored settings, and fails here.
    // "FileList" is both a name in Options and a section of its own.
    const struct
    {
        const char* tag;
        Key key;
        QString section;
        QString name;
        QString expected;
    } rows[] = {
        {"SavePosition", SavePosition, u"Options"_s, u"SavePosition"_s, u"0"_s},
        {"SavePath", SavePath, u"Options"_s, u"SavePath"_s, u"1"_s},
        {"Centered", Centered, u"Options"_s, u"Centered"_s, u"1"_s},
        {"LoadLastFile", LoadLastFile, u"Options"_s, u"LoadLastFile"_s, u"0"_s},
        {"FileList flag", FileList, u"Options"_s, u"FileList"_s, u"1"_s},
        {"Interval", Interval, u"Options"_s, u"Interval"_s, u"10"_s},
        {"AlwaysSave", AlwaysSave, u"Options"_s, u"AlwaysSave"_s, u"0"_s},
        {"TimeSave", TimeSave, u"Options"_s, u"TimeSave"_s, u"1"_s},
        {"Path", Path, u"Options"_s, u"Path"_s, documents},
        {"X", PositionX, u"Options\\Position"_s, u"X"_s, u"0"_s},
        {"Y", PositionY, u"Options\\Position"_s, u"Y"_s, u"0"_s},
        {"File1", fileListEntry(1), u"FileList"_s, u"File1"_s, QString()},
        {"File2", fileListEntry(2), u"FileList"_s, u"File2"_s, QString()},
        {"File3", fileListEntry(3), u"FileList"_s, u"File3"_s, QString()},
        {"File4", fileListEntry(4), u"FileList"_s, u"File4"_s, QString()},
        {"File5", fileListEntry(5), u"FileList"_s, u"File5"_s, QString()},
    };
    for (const auto& r : rows)
        QTest::newRow(r.tag) << r.key << r.section << r.name << r.expected;
}

void TestSettings::emptyStoreGivesDefaults()
{
    QFETCH(qb::keys::Key, key);
    QFETCH(QString, section);
    QFETCH(QString, name);
    QFETCH(QString, expected);

    QCOMPARE(text(key.section), section);
    QCOMPARE(text(key.name), name);
    const qb::SettingsStore store(m_file);
    QCOMPARE(qb::keys::read(store, key), expected);
    QCOMPARE(qb::keys::defaultOf(key), expected);
    QVERIFY(!QFile::exists(m_file)); // reading creates nothing
}

void TestSettings::defaultsOfGetSetting()
{
    const qb::SettingsStore store(m_file);
    const QString app = qb::appTitle();
    QCOMPARE(store.GetSetting(app, u"Options"_s, u"Nothing"_s, 0), u"0"_s);
    QCOMPARE(store.GetSetting(app, u"Options"_s, u"Nothing"_s, 1), u"1"_s);
    QCOMPARE(store.GetSetting(app, u"Options"_s, u"Nothing"_s, -25), u"-25"_s);
    QCOMPARE(store.GetSetting(app, u"No\\Such\\Section"_s, u"Key"_s, u"dflt"_s), u"dflt"_s);
    QCOMPARE(store.GetSetting(app, u"Options"_s, u"Nothing"_s, QString()), QString());
}

// Never the program's folder: installed, that is /usr/bin, where a user's first
// save fails. xdg-user-dirs may name the documents folder in the user's language.
void TestSettings::pathStartsInDocumentsOrHome_data()
{
    QTest::addColumn<QStringList>("folders"); // made below the home
    QTest::addColumn<QByteArray>("userDirs"); // .config/user-dirs.dirs, if not empty
    QTest::addColumn<QString>("stored");      // Path in the store, if not empty
    QTest::addColumn<QString>("expected");    // below the home; "." the home itself
    QTest::newRow("documents") << QStringList{u"Documents"_s} << QByteArray() << QString()
                               << u"Documents"_s;
    QTest::newRow("no documents folder: home")
        << QStringList() << QByteArray() << QString() << u"."_s;
    // Both folders exist, so the row shows that the name in user-dirs.dirs is preferred to
    // Documents.
    QTest::newRow("documents named by xdg-user-dirs")
        << QStringList{u"Documents"_s, u"Документы"_s}
        << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n") << QString() << u"Документы"_s;
    QTest::newRow("xdg-user-dirs names a missing folder: home")
        << QStringList() << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n") << QString()
        << u"."_s;
    QTest::newRow("stored folder wins")
        << QStringList{u"Documents"_s, u"базы"_s} << QByteArray() << u"базы"_s << u"базы"_s;
}

void TestSettings::pathStartsInDocumentsOrHome()
{
    QFETCH(QStringList, folders);
    QFETCH(QByteArray, userDirs);
    QFETCH(QString, stored);
    QFETCH(QString, expected);

    const QString home = m_dir->filePath(u"home"_s);
    QVERIFY(QDir().mkpath(home));
    for (const QString& folder : folders)
        QVERIFY(QDir(home).mkpath(folder));
    if (!userDirs.isEmpty()) {
        QVERIFY(QDir(home).mkpath(u".config"_s));
        QFile dirs(home + u"/.config/user-dirs.dirs"_s);
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        QCOMPARE(dirs.write(userDirs), userDirs.size());
    }
    const FakeHome fake(home);
    // cleanPath() turns home + "/." into the home itself, so "." in the table gives the same
    // spelling as the default.
    const auto native = [&](const QString& below) {
        return QDir::toNativeSeparators(QDir::cleanPath(home + u'/' + below));
    };

    qb::SettingsStore store(m_file);
    if (!stored.isEmpty())
        qb::keys::write(store, qb::keys::Path, native(stored));
    else
        QCOMPARE(qb::keys::defaultOf(qb::keys::Path), native(expected));
    QCOMPARE(qb::keys::read(store, qb::keys::Path), native(expected));
}

void TestSettings::roundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("flag") << u"1"_s;
    QTest::newRow("number") << u"-120.5"_s;
    QTest::newRow("cyrillic path") << u"/home/user/Базы вопросов/Тест №1.qb3"_s;
    QTest::newRow("windows path") << u"C:\\Игры\\Базы\\a.qb0"_s;
    // QSettings reads an unquoted comma in an INI value as the border between list items, so a
    // path with one must be quoted to come back whole.
    QTest::newRow("comma") << u"D:\\A, B\\c.qb1"_s;
    QTest::newRow("surrounding spaces") << u"  padded  "_s;
    QTest::newRow("ini specials") << u"a=b;c#d [x] \"q\""_s;
    // A leading @ marks a stored variant in the INI files of QSettings, so plain text that begins
    // with one has to be escaped on writing.
    QTest::newRow("at sign") << u"@Variant(junk)"_s;
    // %5C is how QSettings writes a backslash in a key; in a value it must stay these three
    // characters.
    QTest::newRow("percent") << u"100%5C"_s;
}

void TestSettings::roundTrip()
{
    QFETCH(QString, value);
    {
        // The writer is gone before the reader is made, so the value can't depend on a store that
        // is still open. The two keys lie in different sections.
        qb::SettingsStore writer(m_file);
        qb::keys::write(writer, qb::keys::Path, value);
        qb::keys::write(writer, qb::keys::fileListEntry(3), value);
    }
    const qb::SettingsStore reader(m_file);
    QCOMPARE(qb::keys::read(reader, qb::keys::Path), value);
    QCOMPARE(qb::keys::read(reader, qb::keys::fileListEntry(3)), value);
    // Neighbours stay missing.
    QCOMPARE(qb::keys::read(reader, qb::keys::fileListEntry(2)), QString());
    QCOMPARE(qb::keys::read(reader, qb::keys::SavePath), u"1"_s);
}

void TestSettings::emptiedKeyIsNotMissing()
{
    qb::SettingsStore store(m_file);
    const QString app = qb::appTitle();
    // Interval has the default 10, so a store that took an empty value for a missing one would
    // give itself away here.
    store.SaveSetting(app, u"Options"_s, u"Interval"_s, QString());
    // The stored empty text wins over the default.
    QCOMPARE(store.GetSetting(app, u"Options"_s, u"Interval"_s, u"10"_s), QString());
    QCOMPARE(qb::keys::read(store, qb::keys::Interval), QString());
    store.SaveSetting(app, u"Options"_s, u"Interval"_s, u"5"_s);
    QCOMPARE(qb::keys::read(store, qb::keys::Interval), u"5"_s);
}

void TestSettings::writeReachesDiskAndOtherInstances()
{
    // Two stores are open on one file at the same time. mainWindow reads the old value before the
    // change, so a store that kept its first answer for good would fail the next comparison.
    qb::SettingsStore dialog(m_file);
    const qb::SettingsStore mainWindow(m_file);
    QCOMPARE(qb::keys::read(mainWindow, qb::keys::AlwaysSave), u"0"_s);

    qb::keys::write(dialog, qb::keys::AlwaysSave, u"1"_s);
    QCOMPARE(qb::keys::read(mainWindow, qb::keys::AlwaysSave), u"1"_s);

    // dialog is still open here, so the line must have been written by the call itself and not at
    // the end of the store's life.
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("AlwaysSave=1"));
    file.close();

    // A change made behind the store's back (another process) is seen too.
    {
        // QSettings saves its changes when it is destroyed, so the block has to end before the
        // next read.
        QSettings other(m_file, QSettings::IniFormat);
        other.setValue(u"Options/AlwaysSave"_s, u"0"_s);
    }
    QCOMPARE(qb::keys::read(mainWindow, qb::keys::AlwaysSave), u"0"_s);
}

void TestSettings::positionIsRealSubsection()
{
    qb::SettingsStore store(m_file);
    qb::keys::write(store, qb::keys::PositionX, u"120"_s);
    qb::keys::write(store, qb::keys::PositionY, u"-7.5"_s);
    qb::keys::write(store, qb::keys::SavePosition, u"1"_s);

    // A plain QSettings shows how the file is laid out: the key's section "Options\Position" must
    // have become the group Position inside Options. Taken as a single name, the backslash would
    // be saved as %5C, which is looked for below.
    QSettings raw(m_file, QSettings::IniFormat);
    QCOMPARE(raw.value(u"Options/Position/X"_s).toString(), u"120"_s);
    QCOMPARE(raw.value(u"Options/Position/Y"_s).toString(), u"-7.5"_s);
    raw.beginGroup(u"Options"_s);
    QCOMPARE(raw.childGroups(), QStringList{u"Position"_s});
    QCOMPARE(raw.childKeys(), QStringList{u"SavePosition"_s});
    raw.endGroup();
    QCOMPARE(raw.childGroups(), QStringList{u"Options"_s});

    QFile file(m_file);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    QVERIFY2(!content.contains("%5C"), content.constData()); // no escaped backslash group

    QCOMPARE(qb::keys::read(store, qb::keys::PositionX), u"120"_s);
    QCOMPARE(qb::keys::read(store, qb::keys::PositionY), u"-7.5"_s);
}

void TestSettings::fileListFlagAndSectionAreIndependent()
{
    qb::SettingsStore store(m_file);
    // The flag is the value FileList in Options, the entries lie in the section FileList.
    // Switching the flag off and on must leave the stored paths alone.
    qb::keys::write(store, qb::keys::FileList, u"0"_s);
    QCOMPARE(qb::keys::read(store, qb::keys::fileListEntry(1)), QString());

    qb::keys::write(store, qb::keys::fileListEntry(1), u"/bases/a.qb0"_s);
    qb::keys::write(store, qb::keys::fileListEntry(5), u"/bases/e.qb6"_s);
    QCOMPARE(qb::keys::read(store, qb::keys::FileList), u"0"_s);
    QCOMPARE(qb::keys::read(store, qb::keys::fileListEntry(1)), u"/bases/a.qb0"_s);
    QCOMPARE(qb::keys::read(store, qb::keys::fileListEntry(5)), u"/bases/e.qb6"_s);

    qb::keys::write(store, qb::keys::FileList, u"1"_s);
    QCOMPARE(qb::keys::read(store, qb::keys::fileListEntry(1)), u"/bases/a.qb0"_s);

    QSettings raw(m_file, QSettings::IniFormat);
    QCOMPARE(raw.value(u"Options/FileList"_s).toString(), u"1"_s);
    QCOMPARE(raw.value(u"FileList/File1"_s).toString(), u"/bases/a.qb0"_s);
}

void TestSettings::nativeStoreUsesAppNameAsOrganisationAndApplication()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Redirect the per-user native store (INI files here) into the temporary folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir->path());
    {
        // setPath() counts for a QSettings made after it, so the store is made once the folder is
        // set. The path holds for the whole process; another test of the native store has to set
        // it again for its own m_dir.
        qb::SettingsStore store;
        qb::keys::write(store, qb::keys::PositionX, u"33"_s);
        QCOMPARE(qb::keys::read(qb::SettingsStore(), qb::keys::PositionX), u"33"_s);
    }
    const QString app = qb::appTitle();
    QSettings raw(m_dir->filePath(app + u'/' + app + u".conf"_s), QSettings::IniFormat);
    QCOMPARE(raw.value(u"Options/Position/X"_s).toString(), u"33"_s);
    // Files kept beside the settings (the user's dictionary) go to the same folder.
    QCOMPARE(qb::SettingsStore().folder(app), QFileInfo(raw.fileName()).absolutePath());
    QCOMPARE(qb::SettingsStore(m_file).folder(app), m_dir->path());
#else
    QSKIP("the native store is not a file here; tests never touch the user's store");
#endif
}

// One text, read by four functions. flagTest() and checkBoxState() want the whole text to be the
// number 1, lenientNumber() takes the number at the start and drops the rest, floatSetting() takes
// the whole text or gives 0. So "1x" is off, 1.0 when read leniently and 0 as a float.
void TestSettings::conversions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<int>("checkBox");
    QTest::addColumn<double>("lenient");
    QTest::addColumn<float>("floatValue");

    // clang-format off
    QTest::newRow("on")            << u"1"_s        << true  << 1 << 1.0   << 1.0f;
    QTest::newRow("off")           << u"0"_s        << false << 0 << 0.0   << 0.0f;
    // On means equal to 1, not just other than 0: -1 and 2 are off.
    QTest::newRow("minus one")     << u"-1"_s       << false << 0 << -1.0  << -1.0f;
    QTest::newRow("two")           << u"2"_s        << false << 0 << 2.0   << 2.0f;
    QTest::newRow("one point zero")<< u"1.0"_s      << true  << 1 << 1.0   << 1.0f;
    QTest::newRow("leading space") << u" 1"_s       << true  << 1 << 1.0   << 1.0f;
    QTest::newRow("trailing space")<< u"1 "_s       << true  << 1 << 1.0   << 1.0f;
    QTest::newRow("near one")      << u"1.0001"_s   << false << 0 << 1.0001 << 1.0001f;
    QTest::newRow("number suffix") << u"5x"_s       << false << 0 << 5.0   << 0.0f;
    QTest::newRow("one suffix")    << u"1x"_s       << false << 0 << 1.0   << 0.0f;
    QTest::newRow("empty")         << QString()     << false << 0 << 0.0   << 0.0f;
    QTest::newRow("word")          << u"abc"_s      << false << 0 << 0.0   << 0.0f;
    QTest::newRow("X left")        << u"left"_s     << false << 0 << 0.0   << 0.0f;
    QTest::newRow("spaces only")   << u"   "_s      << false << 0 << 0.0   << 0.0f;
    QTest::newRow("tab number")    << u"\t12"_s     << false << 0 << 12.0  << 12.0f;
    QTest::newRow("spaced 12")     << u" 12"_s      << false << 0 << 12.0  << 12.0f;
    QTest::newRow("fraction")      << u"120.75"_s   << false << 0 << 120.75 << 120.75f;
    QTest::newRow("minutes text")  << u"-3.5min"_s  << false << 0 << -3.5  << 0.0f;
    QTest::newRow("plus sign")     << u"+7"_s       << false << 0 << 7.0   << 7.0f;
    QTest::newRow("dot fraction")  << u".5"_s       << false << 0 << 0.5   << 0.5f;
    QTest::newRow("lone dot")      << u"."_s        << false << 0 << 0.0   << 0.0f;
    QTest::newRow("lone sign")     << u"-"_s        << false << 0 << 0.0   << 0.0f;
    QTest::newRow("sign space")    << u"- 5"_s      << false << 0 << 0.0   << 0.0f;
    QTest::newRow("decimal comma") << u"1,5"_s      << false << 0 << 1.0   << 0.0f;
    // lenientNumber() reads no exponent and stops at 1. floatSetting() does read one, but 1e39 is
    // beyond the largest float, about 3.4e38, and gives 0.
    QTest::newRow("exponent")      << u"1e39"_s     << false << 0 << 1.0   << 0.0f;
    QTest::newRow("infinity")      << u"inf"_s      << false << 0 << 0.0   << 0.0f;
    QTest::newRow("not a number")  << u"nan"_s      << false << 0 << 0.0   << 0.0f;
    QTest::newRow("cyrillic")      << u"один"_s     << false << 0 << 0.0   << 0.0f;
    // Twenty digits don't fit a 64-bit integer, so the text has to be read as a floating-point
    // number; the nearest double is 1e20.
    QTest::newRow("huge")          << u"99999999999999999999"_s << false << 0 << 1e20 << 1e20f;
    // clang-format on
}

void TestSettings::conversions()
{
    QFETCH(QString, text);
    QFETCH(bool, flag);
    QFETCH(int, checkBox);
    QFETCH(double, lenient);
    QFETCH(float, floatValue);

    QCOMPARE(qb::flagTest(text), flag);
    QCOMPARE(qb::checkBoxState(text), checkBox);
    QCOMPARE(qb::lenientNumber(text), lenient);
    QCOMPARE(qb::floatSetting(text), floatValue);
}

void TestSettings::typedReaders_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<double>("number");
    QTest::addColumn<int>("edge");
    // startFolder() sorts the text three ways: the number 1 gives Remembered, another number
    // Unchanged, and a text that is no number as a whole DriveFolder.
    QTest::addColumn<qb::keys::StartFolder>("start");

    using SF = qb::keys::StartFolder;
    // clang-format off
    QTest::newRow("one")          << u"1"_s       << true  << 1.0    << 1         << SF::Remembered;
    QTest::newRow("spaced one")   << u" 1.0 "_s   << true  << 1.0    << 1         << SF::Remembered;
    QTest::newRow("zero")         << u"0"_s       << false << 0.0    << 0         << SF::Unchanged;
    QTest::newRow("two")          << u"2"_s       << false << 2.0    << 2         << SF::Unchanged;
    QTest::newRow("minus one")    << u"-1"_s      << false << -1.0   << -1        << SF::Unchanged;
    // windowEdge() gives whole numbers and rounds: 120.6 becomes 121, not 120.
    QTest::newRow("fraction")     << u"120.6"_s   << false << 120.6  << 121       << SF::Unchanged;
    QTest::newRow("word")         << u"abc"_s     << false << 0.0    << 0         << SF::DriveFolder;
    // A stored empty text does not bring the default back: Interval gives 0 here, but 10 when
    // nothing is stored.
    QTest::newRow("empty")        << QString()    << false << 0.0    << 0         << SF::DriveFolder;
    QTest::newRow("number word")  << u"1x"_s      << false << 1.0    << 0         << SF::DriveFolder;
    QTest::newRow("group comma")  << u"1,000"_s   << false << 1.0    << 0         << SF::DriveFolder;
    QTest::newRow("far left")     << u"-99999999"_s << false << -99999999.0 << -1000000 << SF::Unchanged;
    // The edge is held between -1000000 and 1000000. number() reads no exponent and gives 3, while
    // windowEdge() sees 3e30 and cuts it to the limit.
    QTest::newRow("far right")    << u"3e30"_s    << false << 3.0    << 1000000   << SF::Unchanged;
    // clang-format on
}

void TestSettings::typedReaders()
{
    QFETCH(QString, stored);
    QFETCH(bool, flag);
    QFETCH(double, number);
    QFETCH(int, edge);
    QFETCH(qb::keys::StartFolder, start);

    qb::SettingsStore store(m_file);
    // The same text goes under four keys, one for each reader below, so a row shows how they
    // differ over the same input.
    for (const qb::keys::Key& key :
         {qb::keys::SavePosition, qb::keys::Interval, qb::keys::PositionX, qb::keys::SavePath})
        qb::keys::write(store, key, stored);
    QCOMPARE(qb::keys::flag(store, qb::keys::SavePosition), flag);
    QCOMPARE(qb::keys::number(store, qb::keys::Interval), number);
    QCOMPARE(qb::keys::windowEdge(store, qb::keys::PositionX), edge);
    QCOMPARE(qb::keys::startFolder(store), start);
}

void TestSettings::typedReadersOfAnEmptyStore()
{
    // Each reader applies its key's own default.
    const qb::SettingsStore store(m_file);
    QVERIFY(!qb::keys::flag(store, qb::keys::SavePosition));
    QVERIFY(qb::keys::flag(store, qb::keys::Centered));
    QVERIFY(qb::keys::flag(store, qb::keys::FileList));
    QVERIFY(qb::keys::flag(store, qb::keys::TimeSave));
    QVERIFY(!qb::keys::flag(store, qb::keys::AlwaysSave));
    QCOMPARE(qb::keys::number(store, qb::keys::Interval), 10.0);
    QCOMPARE(qb::keys::windowEdge(store, qb::keys::PositionY), 0);
    QCOMPARE(qb::keys::startFolder(store), qb::keys::StartFolder::Remembered);
}

void TestSettings::unusableFileIsNeverOpened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("fifo") << u"fifo"_s;
    QTest::newRow("link to a fifo") << u"link to a fifo"_s;
    QTest::newRow("folder") << u"folder"_s;
    QTest::newRow("link to a device") << u"link to a device"_s;
    QTest::newRow("40 GB") << u"huge"_s;
}

void TestSettings::unusableFileIsNeverOpened()
{
    QFETCH(QString, kind);
    QVERIFY(makeSpecial(kind, m_file));
    const QFileInfo before(m_file);

    // A read of a FIFO would block here for ever.
    qb::SettingsStore store(m_file);
    FailureLog log(store);
    QCOMPARE(qb::keys::read(store, qb::keys::Interval), u"10"_s);
    QCOMPARE(log.messages.size(), 1);
    QVERIFY2(log.messages[0].contains(QDir::toNativeSeparators(m_file)),
             qPrintable(log.messages[0]));
    // With its number, as every failure ends.
    QVERIFY2(
        log.messages[0].endsWith(kind == u"huge"_s ? u"изменения (№6)."_s : u"изменения (№75)."_s),
        qPrintable(log.messages[0]));
    QVERIFY(store.failed());

    // Changes live on in memory for the rest of the run, told no more.
    qb::keys::write(store, qb::keys::Interval, u"25"_s);
    qb::keys::write(store, qb::keys::fileListEntry(1), u"/b/a.qb0"_s);
    QCOMPARE(qb::keys::read(store, qb::keys::Interval), u"25"_s);
    QCOMPARE(qb::keys::read(store, qb::keys::fileListEntry(1)), u"/b/a.qb0"_s);
    QCOMPARE(qb::keys::read(store, qb::keys::SavePath), u"1"_s);
    QCOMPARE(log.messages.size(), 1);

    // The file stays what it was: nothing replaced it.
    const QFileInfo after(m_file);
    QCOMPARE(after.isFile(), before.isFile());
    QCOMPARE(after.isDir(), before.isDir());
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.size(), before.size());
}

void TestSettings::unusableNativeFile_data()
{
    QTest::addColumn<bool>("organisationFile");
    QTest::newRow("the application's file") << false;
    // A QSettings with an organisation and an application also looks for missing keys in the
    // organisation's own file, so a FIFO there would block a read as well.
    QTest::newRow("the organisation's file") << true;
}

void TestSettings::unusableNativeFile()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    QFETCH(bool, organisationFile);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir->path());
    const QString app = qb::appTitle();
    // mkfifo() makes no folders, so the one for the application's file must exist first. The other
    // row puts the FIFO beside that folder.
    QVERIFY(QDir(m_dir->path()).mkpath(app));
    const QString fifo = m_dir->filePath(organisationFile ? QString(app + u".conf"_s)
                                                          : QString(app + u'/' + app + u".conf"_s));
    QVERIFY(makeSpecial(u"fifo"_s, fifo));

    qb::SettingsStore store;
    FailureLog log(store);
    QVERIFY(!qb::keys::flag(store, qb::keys::LoadLastFile));
    qb::keys::write(store, qb::keys::LoadLastFile, u"1"_s);
    QVERIFY(qb::keys::flag(store, qb::keys::LoadLastFile));
    QCOMPARE(log.messages.size(), 1);
    QVERIFY(log.messages[0].contains(QDir::toNativeSeparators(fifo)));
#else
    QSKIP("the native store is not a file here; tests never touch the user's store");
#endif
}

void TestSettings::failedWriteIsKeptAndToldOnce()
{
    // A file where a folder should be: the store file can be neither created nor
    // written, even by root.
    const QString blocker = m_dir->filePath(u"plain"_s);
    {
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString file = blocker + u"/settings.ini"_s;
    {
        qb::SettingsStore store(file);
        FailureLog log(store);
        QCOMPARE(qb::keys::read(store, qb::keys::TimeSave), u"1"_s); // reading is no failure
        QCOMPARE(log.messages.size(), 0);
        QVERIFY(!store.failed());

        // The first failed save is told, with the path. The two writes after it add no message but
        // still change what read() gives, as Interval shows: 5, not its default 10.
        qb::keys::write(store, qb::keys::TimeSave, u"0"_s);
        QCOMPARE(log.messages.size(), 1);
        QVERIFY2(log.messages[0].contains(QDir::toNativeSeparators(file)),
                 qPrintable(log.messages[0]));
        QVERIFY2(log.messages[0].endsWith(u"их не будет (№76)."_s), qPrintable(log.messages[0]));
        qb::keys::write(store, qb::keys::Interval, u"5"_s);
        qb::keys::write(store, qb::keys::TimeSave, u"1"_s);
        QCOMPARE(log.messages.size(), 1);
        QCOMPARE(qb::keys::read(store, qb::keys::TimeSave), u"1"_s);
        QCOMPARE(qb::keys::read(store, qb::keys::Interval), u"5"_s);
    }
    // What was only in memory is gone with the run.
    const qb::SettingsStore next(file);
    // A new store has just the path to go by, and no file could be made there, so the default 10
    // is back.
    QCOMPARE(qb::keys::read(next, qb::keys::Interval), u"10"_s);
}

void TestSettings::writableFilesTellNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    // A null QByteArray means no file at all; an empty one that is not null means a file of length
    // 0. isNull() in the test tells them apart.
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("empty") << QByteArray("");
    // Broken lines may make QSettings report a format error. For the store that is no failure, as
    // the file can still be written.
    QTest::newRow("lines QSettings cannot parse") << QByteArray("[Options\njunk\n=\n[\n");
}

void TestSettings::writableFilesTellNothing()
{
    QFETCH(QByteArray, content);
    if (!content.isNull()) {
        // The file is closed at the end of this block, so its content is on disk before the store
        // opens it.
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    {
        qb::SettingsStore store(m_file);
        FailureLog log(store);
        qb::keys::write(store, qb::keys::Interval, u"7"_s);
        QCOMPARE(qb::keys::read(store, qb::keys::Interval), u"7"_s);
        QCOMPARE(log.messages, QStringList());
        QVERIFY(!store.failed());
    }
    // Read through a second store once the first is gone, so the 7 must have been saved and not
    // just kept in memory.
    QCOMPARE(qb::keys::read(qb::SettingsStore(m_file), qb::keys::Interval), u"7"_s);
}

// Qt Test finds the tests as private slots of the class, so a new one has to be declared there as
// well as defined; a table belongs to the test whose name it has before _data.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
