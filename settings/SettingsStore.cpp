#include "settings/SettingsStore.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <memory>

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

} // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(const QString& iniFile) : m_iniFile(iniFile) {}

QString SettingsStore::GetSetting(const QString& appName, const QString& section,
                                  const QString& key, const QString& def) const
{
    const auto settings = openStore(m_iniFile, appName);
    const QVariant value = settings->value(storeKey(section, key));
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
    const auto settings = openStore(m_iniFile, appName);
    settings->setValue(storeKey(section, key), value);
    settings->sync();
}

QString SettingsStore::folder(const QString& appName) const
{
    return QFileInfo(openStore(m_iniFile, appName)->fileName()).absolutePath();
}

} // namespace qb
