#pragma once

#include <QString>

namespace qb {

// Per-user store of text values by application name, section and key.
// A "\" in a section name denotes a subsection ("Options\Position" is "Position"
// inside "Options"). Nothing is cached: every read goes to the store, every write
// is flushed at once, so several instances on the same store always agree.
class SettingsStore
{
public:
    // The native per-user store; organisation and application are both the
    // application name given to each call.
    SettingsStore();
    // An isolated store kept in one INI file (tests, portable use).
    explicit SettingsStore(const QString& iniFile);

    // The stored text if the key exists (also when it holds the empty text),
    // otherwise the default. A missing section or key is not an error.
    QString GetSetting(const QString& appName, const QString& section, const QString& key,
                       const QString& def) const;
    QString GetSetting(const QString& appName, const QString& section, const QString& key,
                       int def) const;
    // Creates or replaces the value and writes it through to the store.
    void SaveSetting(const QString& appName, const QString& section, const QString& key,
                     const QString& value);
    // The folder the store's file is in (it may not exist before the first save).
    QString folder(const QString& appName) const;

private:
    QString m_iniFile; // empty: the native store
};

} // namespace qb
