#include "settings/SettingsStore.h"

#include "base/Failure.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace qb {

namespace {

// QSettings nests groups at "/"; a section's "\" must nest the same way on every
// platform, not only where the native store happens to use backslashes.
QString storeKey(const QString& section, const QString& key)
{
    QString path = section;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path + QLatin1Char('/') + key;
}

// A fresh QSettings per call: Qt shares the parsed file between instances and
// re-reads it only when it changed on disk, so this stays cheap while always
// seeing what another instance (or process) wrote.
std::unique_ptr<QSettings> openStore(const QString& iniFile, const QString& appName)
{
    if (iniFile.isEmpty())
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, appName,
                                           appName);
    return std::make_unique<QSettings>(iniFile, QSettings::IniFormat);
}

// The folder the native store keeps `scope`'s files in, as QSettings names them
// (it honours QSettings::setPath); empty where the store is no file. A QSettings
// of a name nobody uses tells it without opening any file of ours.
QString nativeFolder(QSettings::Scope scope)
{
    static const QString org = u"qbedit-settings-probe"_s;
    static const QString tail = org + u"/probe.conf"_s;
    const QString name = QSettings(QSettings::NativeFormat, scope, org, u"probe"_s).fileName();
    if (!name.endsWith(tail))
        return QString();
    return name.left(name.size() - tail.size());
}

// The program's own keys fill a few kilobytes; QSettings would read a larger
// file whole into memory.
constexpr qint64 MaxStoreFile = 1 << 20;

QString keptKey(const QString& appName, const QString& path)
{
    return appName + QChar(0) + path;
}

// The number of a failed write of the store `file`, as a save of a base gives it.
int writeFailureNumber(const QString& file)
{
    const QFileInfo info(file);
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        return FailNo::PathNotFound;
    if (info.exists() ? !info.isWritable() : !folder.isWritable())
        return FailNo::PermissionDenied;
    return FailNo::PathFileAccess;
}

QString shown(const QString& file)
{
    return QDir::toNativeSeparators(file);
}

} // namespace

SettingsStore::SettingsStore()
{
    for (const auto scope : {QSettings::UserScope, QSettings::SystemScope}) {
        const QString folder = nativeFolder(scope);
        if (!folder.isEmpty())
            m_nativeFolders << folder;
    }
}

SettingsStore::SettingsStore(const QString& iniFile) : m_iniFile(iniFile) {}

QStringList SettingsStore::filesOf(const QString& appName) const
{
    if (!m_iniFile.isEmpty())
        return {m_iniFile};
    // Besides the application's file QSettings reads the organisation's, in the
    // user's folder and in the system's.
    QStringList files;
    for (const QString& folder : m_nativeFolders)
        files << folder + appName + u'/' + appName + u".conf"_s << folder + appName + u".conf"_s;
    return files;
}

QString SettingsStore::unusableFile(const QString& appName) const
{
    for (const QString& file : filesOf(appName)) {
        const QFileInfo info(file);
        if (info.exists() && (!info.isFile() || info.size() > MaxStoreFile))
            return file;
    }
    return QString();
}

void SettingsStore::setFailureHandler(FailureHandler handler)
{
    m_onFailure = std::move(handler);
}

void SettingsStore::fail(const QString& message) const
{
    if (m_failed)
        return;
    m_failed = true;
    if (m_onFailure)
        m_onFailure(message);
}

QString SettingsStore::GetSetting(const QString& appName, const QString& section,
                                  const QString& key, const QString& def) const
{
    const QString path = storeKey(section, key);
    const auto kept = m_kept.constFind(keptKey(appName, path));
    if (kept != m_kept.cend())
        return *kept;
    const QString unusable = unusableFile(appName);
    if (!unusable.isEmpty()) {
        // Like every failure, with its number: a file too large overflows, anything
        // else is no file to read.
        const int number = QFileInfo(unusable).isFile() ? FailNo::Overflow : FailNo::PathFileAccess;
        fail(u"Файл настроек «%1» не является обычным файлом или слишком велик, настройки из "
             u"него не прочитаны. До выхода из программы действуют настройки по умолчанию и "
             u"сделанные сейчас изменения (№%2)."_s.arg(shown(unusable))
                 .arg(number));
        return def;
    }
    const auto settings = openStore(m_iniFile, appName);
    const QVariant value = settings->value(path);
    if (!value.isValid())
        return def;
    // A hand-edited INI value with bare commas comes back as a list; keep its text.
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

QString SettingsStore::GetSetting(const QString& appName, const QString& section,
                                  const QString& key, int def) const
{
    return GetSetting(appName, section, key, QString::number(def));
}

void SettingsStore::SaveSetting(const QString& appName, const QString& section, const QString& key,
                                const QString& value)
{
    const QString path = storeKey(section, key);
    QString file = unusableFile(appName);
    if (file.isEmpty()) {
        const auto settings = openStore(m_iniFile, appName);
        settings->setValue(path, value);
        settings->sync();
        // AccessError: the file could not be opened or written; FormatError
        // only says that the old text had lines QSettings could not parse.
        if (settings->status() != QSettings::AccessError) {
            m_kept.remove(keptKey(appName, path));
            return;
        }
        file = settings->fileName();
    }
    m_kept.insert(keptKey(appName, path), value);
    fail(u"Настройки не сохранены в файл «%1». До выхода из программы действуют сделанные "
         u"сейчас изменения, при следующем запуске их не будет (№%2)."_s.arg(shown(file))
             .arg(writeFailureNumber(file)));
}

QString SettingsStore::folder(const QString& appName) const
{
    // A native store that is no file (the registry on Windows): the program's
    // own files go where the system keeps such files for the user.
    if (m_iniFile.isEmpty() && m_nativeFolders.isEmpty())
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
               appName;
    return QFileInfo(openStore(m_iniFile, appName)->fileName()).absolutePath();
}

} // namespace qb
