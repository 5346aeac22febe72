#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace qb {

// Per-user store of text values by application name, section and key.
// A "\" in a section name denotes a subsection ("Options\Position" is "Position"
// inside "Options"). Nothing is cached: every read goes to the store, every write
// is flushed at once, so several instances on the same store always agree.
//
// A store file that is not a regular file (a FIFO, a device, a folder), or one
// over a megabyte, is never opened: reading one could block for ever or fill
// the memory. A value the file does not take (that
// file, a read-only or full one) is kept in memory and read back from there until
// the program ends; the first such failure of a store is told to its handler.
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

    // Called once, with the text for the user, at the store's first failure.
    using FailureHandler = std::function<void(const QString& message)>;
    void setFailureHandler(FailureHandler handler);
    // A read or write has failed since the store was made; values live in memory.
    bool failed() const { return m_failed; }

private:
    // The files a read of `appName` would open.
    QStringList filesOf(const QString& appName) const;
    // The first of them that exists and is not a regular file, or empty.
    QString unusableFile(const QString& appName) const;
    void fail(const QString& message) const;

    QString m_iniFile;           // empty: the native store
    QStringList m_nativeFolders; // where the native store keeps its files
    // Values the store's file did not take, by application name and key path.
    QHash<QString, QString> m_kept;
    mutable bool m_failed = false;
    FailureHandler m_onFailure;
};

} // namespace qb
