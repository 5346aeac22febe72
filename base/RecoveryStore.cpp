/*
 * Keeps recovery copies of bases in one folder, a file for each key, along with lock files named
 * by the same keys. A copy is one header line, the magic text and compact JSON, followed by the
 * base's bytes; write() makes it, and parseCopy() checks it for both copies() and extractBase().
 * setAside() moves a copy to a subfolder that holds a limited number, and removeStaleLocks()
 * leaves a lock alone while its copy exists. A copy that fails the checks is still listed, with
 * the reason in `unreadable`.
 */
#include "RecoveryStore.h"

#include "BaseFile.h"
#include "SafeFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qb {

namespace {

// The format number is part of the text, so changing it makes parseCopy() refuse the copies
// written before.
const QByteArray Magic = "qbedit-recovery 1 ";
const QString Suffix = u".qbr"_s;
// The header line is short; anything longer is no copy of ours.
constexpr qsizetype MaxHeader = 64 * 1024;

// Sizes, times and hashes go as strings: a double holds whole numbers exactly only up to 2^53, so
// a 64-bit hash sent as a number could come back changed.
QJsonObject toJson(const FileFingerprint& p)
{
    return {{u"exists"_s, p.exists},
            {u"size"_s, QString::number(p.size)},
            {u"mtime"_s, QString::number(p.mtimeNs)},
            {u"inode"_s, QString::number(p.inode)},
            {u"hash"_s, QString::number(p.hash)},
            {u"hashed"_s, p.hashed}};
}

// A field that is missing or not of its type reads as false or 0; nothing is refused here.
FileFingerprint fingerprintFrom(const QJsonObject& o)
{
    FileFingerprint p;
    p.exists = o.value(u"exists"_s).toBool();
    p.size = o.value(u"size"_s).toString().toLongLong();
    p.mtimeNs = o.value(u"mtime"_s).toString().toLongLong();
    p.inode = o.value(u"inode"_s).toString().toULongLong();
    p.hash = o.value(u"hash"_s).toString().toULongLong();
    p.hashed = o.value(u"hashed"_s).toBool();
    return p;
}

struct Parsed
{
    RecoveryCopy copy;
    qsizetype bodyStart = 0;
};

// Reads and checks the copy at `file`; the bytes stay in `bytes`.
Parsed parseCopy(const QString& file, QByteArray& bytes)
{
    Parsed parsed;
    RecoveryCopy& copy = parsed.copy;
    // Name and time come from the file first, so that a copy refused below can still be listed and
    // sorted.
    copy.file = file;
    copy.key = QFileInfo(file).completeBaseName();
    copy.info.baseName = QFileInfo(file).fileName();
    copy.written = QFileInfo(file).lastModified();
    QFile in;
    if (const std::optional<Failure> failure =
            openRegularFile(in, file, MaxBaseFileSize + MaxHeader)) {
        copy.unreadable = failure->text();
        return parsed;
    }
    bytes = in.readAll();
    const qsizetype end = bytes.indexOf('\n');
    // The magic text holds no line break, so once it matches, `end` lies past it and the length
    // sliced below is not negative.
    if (!bytes.startsWith(Magic) || end < 0 || end > MaxHeader) {
        copy.unreadable = u"это не копия для восстановления"_s;
        return parsed;
    }
    const QJsonDocument header = QJsonDocument::fromJson(
        QByteArrayView(bytes).sliced(Magic.size(), end - Magic.size()).toByteArray());
    const QJsonObject o = header.object();
    copy.info.basePath = o.value(u"basePath"_s).toString();
    if (o.contains(u"baseName"_s))
        copy.info.baseName = o.value(u"baseName"_s).toString();
    copy.info.zeroInfo = o.value(u"zeroInfo"_s).toBool();
    copy.info.base = fingerprintFrom(o.value(u"base"_s).toObject());
    const QDateTime written =
        QDateTime::fromString(o.value(u"written"_s).toString(), Qt::ISODateWithMs);
    if (written.isValid())
        copy.written = written;
    parsed.bodyStart = end + 1;
    const QByteArrayView body = QByteArrayView(bytes).sliced(parsed.bodyStart);
    // The header's fields are already taken over, so a damaged copy can still show which base it
    // belongs to. One cut from 500 to 300 body bytes fails on its size; one of the right length
    // with changed bytes is caught by its hash.
    if (!header.isObject() || o.value(u"bodySize"_s).toString().toLongLong() != body.size() ||
        o.value(u"bodyHash"_s).toString().toULongLong() != hashBytes(body))
        copy.unreadable = u"копия повреждена"_s;
    return parsed;
}

} // namespace

RecoveryStore::RecoveryStore(const QString& folder) : m_folder(folder) {}

QString RecoveryStore::standardFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/recovery"_s;
}

QString RecoveryStore::keyFor(const QString& basePath)
{
    const QFileInfo info(basePath);
    // Links are resolved, so a base reached by two paths has one key. The result is empty for a
    // file that does not exist, and the cleaned absolute path then serves.
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(info.absoluteFilePath());
    return u"b-"_s + QString::fromLatin1(
                         QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha1)
                             .toHex()
                             .left(24));
}

QString RecoveryStore::newBaseKey()
{
    return u"n-"_s + QUuid::createUuid().toString(QUuid::Id128);
}

QString RecoveryStore::copyPath(const QString& key) const
{
    return m_folder + u'/' + key + Suffix;
}

QString RecoveryStore::lockPath(const QString& key) const
{
    return m_folder + u'/' + key + u".lock"_s;
}

QString RecoveryStore::asideFolder() const
{
    return m_folder + u"/aside"_s;
}

std::optional<Failure> RecoveryStore::write(const QString& key, const RecoveryInfo& info,
                                            QByteArrayView baseBytes)
{
    if (!QDir().mkpath(m_folder))
        return Failure::fromNumber(FailNo::PathNotFound);
    const QJsonObject header{
        {u"basePath"_s, info.basePath},
        {u"baseName"_s, info.baseName},
        {u"zeroInfo"_s, info.zeroInfo},
        {u"base"_s, toJson(info.base)},
        // UTC: the writer's thread must not read the local time zone.
        {u"written"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {u"bodySize"_s, QString::number(baseBytes.size())},
        {u"bodyHash"_s, QString::number(hashBytes(baseBytes))},
    };
    // Compact JSON writes a line break inside a string as an escape, so the first one in the file
    // ends the header.
    QByteArray bytes = Magic + QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n';
    bytes.append(baseBytes);
    return saveFileGuarded(copyPath(key), bytes);
}

bool RecoveryStore::exists(const QString& key) const
{
    return QFileInfo::exists(copyPath(key));
}

void RecoveryStore::remove(const QString& key)
{
    QFile::remove(copyPath(key));
}

void RecoveryStore::setAside(const QString& key)
{
    if (!exists(key) || !QDir().mkpath(asideFolder()))
        return;
    // The time first (UTC, as this may run on the writer's thread, where the
    // local time zone must not be read): the names sort as they were set aside.
    const QString name =
        QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmsszzz"_s) + u'-' + key + Suffix;
    // When the move fails, the copy stays where it was and nothing older is removed.
    if (!QFile::rename(copyPath(key), asideFolder() + u'/' + name))
        return;
    const QStringList kept = aside();
    // aside() lists the newest first, so the files from KeptAside on are the oldest: with
    // KeptAside + 2 of them, the last two go.
    for (qsizetype i = KeptAside; i < kept.size(); ++i)
        QFile::remove(kept[i]);
}

QStringList RecoveryStore::aside() const
{
    QStringList files;
    const QDir dir(asideFolder());
    for (const QString& name :
         dir.entryList({u"*"_s + Suffix}, QDir::Files, QDir::Name | QDir::Reversed))
        files << dir.filePath(name);
    return files;
}

QList<RecoveryCopy> RecoveryStore::copies() const
{
    QList<RecoveryCopy> found;
    const QDir dir(m_folder);
    for (const QString& name : dir.entryList({u"*"_s + Suffix}, QDir::Files)) {
        // One whole copy is in memory at a time; the list keeps only what its header told.
        QByteArray bytes;
        found << parseCopy(dir.filePath(name), bytes).copy;
    }
    std::stable_sort(found.begin(), found.end(), [](const RecoveryCopy& a, const RecoveryCopy& b) {
        return a.written > b.written;
    });
    return found;
}

void RecoveryStore::removeStaleLocks() const
{
    const QDir dir(m_folder);
    for (const QString& name : dir.entryList({u"*.lock"_s}, QDir::Files)) {
        const QString key = name.chopped(5);
        if (exists(key))
            continue; // the start-up question takes it
        // A lock that a running process holds is not taken, and its file stays.
        BaseLock probe;
        // Taken, then let go: the file goes with it.
        if (probe.take(dir.filePath(name)) == BaseLock::Result::Taken)
            probe.release();
    }
}

std::optional<Failure> RecoveryStore::extractBase(const RecoveryCopy& copy,
                                                  const QString& target) const
{
    QByteArray bytes;
    // Checked again, as the file may have changed since copies() listed it; the slice below leaves
    // the header out of `target`.
    const Parsed parsed = parseCopy(copy.file, bytes);
    if (!parsed.copy.unreadable.isEmpty())
        return Failure{FailNo::DeviceIo, parsed.copy.unreadable};
    return saveFileGuarded(target, QByteArrayView(bytes).sliced(parsed.bodyStart));
}

BaseLock::BaseLock() = default;

BaseLock::~BaseLock()
{
    release();
}

BaseLock::Result BaseLock::take(const QString& lockFile)
{
    // One lock at a time: the earlier one is let go even when the new one cannot be had.
    release();
    QDir().mkpath(QFileInfo(lockFile).absolutePath());
    auto lock = std::make_unique<QLockFile>(lockFile);
    // Only a lock whose process has ended is stale: an editor may keep a base
    // open for days.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        m_file = lockFile;
        return Result::Taken;
    }
    return lock->error() == QLockFile::LockFailedError ? Result::HeldElsewhere
                                                       : Result::Unavailable;
}

void BaseLock::release()
{
    // Does nothing when no lock is held, so take() and the destructor can call it in either state.
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
    m_file.clear();
}

} // namespace qb
