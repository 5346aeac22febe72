#pragma once

#include "Failure.h"
#include "FileFingerprint.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QLockFile;

namespace qb {

// What a recovery copy says of the base it was taken from.
struct RecoveryInfo
{
    QString basePath; // empty for a base never saved
    QString baseName; // as the window shows it ("UnNamed" for a new base)
    bool zeroInfo = false;
    // The base file as the editor last loaded or saved it.
    FileFingerprint base;
};

// One recovery copy found in the folder.
struct RecoveryCopy
{
    QString key;
    QString file;
    QDateTime written;
    RecoveryInfo info;
    // Why the copy cannot be used; empty when it can.
    QString unreadable;
};

// The editor's copies of unsaved bases, one per base, in a folder of its own
// (never beside the bases). A copy is one file: a header line that describes
// the base and the bytes of the base file as the editor would save it, so a
// restore reads it with the base's own loader. Written through the guarded
// save: a copy is whole or the one before it stays.
class RecoveryStore
{
public:
    // How many copies set aside ("Нет" at start-up, a reload over changes) are kept.
    static constexpr int KeptAside = 5;

    explicit RecoveryStore(const QString& folder);
    // "recovery" in the per-user data folder of the program.
    static QString standardFolder();
    QString folder() const { return m_folder; }

    // The key of a base file: the same for every spelling of its path.
    static QString keyFor(const QString& basePath);
    // A key of its own for a base that has no file yet.
    static QString newBaseKey();

    QString copyPath(const QString& key) const;
    QString lockPath(const QString& key) const;
    QString asideFolder() const;

    std::optional<Failure> write(const QString& key, const RecoveryInfo& info,
                                 QByteArrayView baseBytes);
    bool exists(const QString& key) const;
    void remove(const QString& key);
    // Moves the copy among those set aside; only the newest KeptAside stay.
    void setAside(const QString& key);
    // Every copy in the folder, the newest first; their bytes are checked.
    QList<RecoveryCopy> copies() const;
    // The copy's base bytes, written to `target` for the loader.
    std::optional<Failure> extractBase(const RecoveryCopy& copy, const QString& target) const;
    // The copies set aside, the newest first.
    QStringList aside() const;
    // Removes the locks of editors that have ended without a copy left behind
    // (a base opened and never changed, or a new one).
    void removeStaleLocks() const;

private:
    QString m_folder;
};

// One editor per base: a lock file beside the recovery copies. A lock left by a
// process that has ended is taken over; one of a running editor is not, however
// old it is.
class BaseLock
{
public:
    enum class Result
    {
        Taken,
        HeldElsewhere,
        Unavailable // the folder cannot hold a lock: editing goes on without one
    };
    BaseLock();
    ~BaseLock();
    BaseLock(const BaseLock&) = delete;
    BaseLock& operator=(const BaseLock&) = delete;

    Result take(const QString& lockFile);
    void release();
    bool held() const { return m_lock != nullptr; }
    QString file() const { return m_file; }

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_file;
};

} // namespace qb
