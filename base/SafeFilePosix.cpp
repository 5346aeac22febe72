#include "SafeFile.h"
#include "SafeFilePlatform.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb::platform {

namespace {

// fsync, where the file system has it.
bool syncToDisk(int fd)
{
    if (fd >= 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP)
        return false;
    return true;
}

bool syncFolderOf(const QString& file)
{
    if (file.isEmpty())
        return true;
    // A folder that cannot be opened for reading cannot be synced either; the
    // file itself already is.
    const int fd = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool ok = syncToDisk(fd);
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

// Writes all of `bytes`, a large file in steps, each of which the disk starts
// to take at once while the next is still copied: the fsync after it then waits
// for the last steps only.
bool writeAll(QSaveFile& file, QByteArrayView bytes)
{
    constexpr qsizetype Step = 1 << 20;
    for (qsizetype at = 0; at < bytes.size(); at += Step) {
        const qsizetype size = std::min(Step, bytes.size() - at);
        if (file.write(bytes.data() + at, size) != size)
            return false;
#ifdef SYNC_FILE_RANGE_WRITE
        // Only a start: what fails shows in the fsync.
        ::sync_file_range(file.handle(), at, size, SYNC_FILE_RANGE_WRITE);
#endif
    }
    return true;
}

} // namespace

std::optional<Failure> openRegular(QFile& file, const QString& path, qint64 maxSize)
{
    // Opened without blocking and judged by the descriptor itself, so a name
    // swapped for a FIFO between a look and the open still cannot hang us.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return Failure::fromFile(file, path, false, errno);
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Failure::fromNumber(FailNo::PathFileAccess);
    }
    if (st.st_size > maxSize) {
        ::close(fd);
        return Failure::overflow();
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const int error = errno;
        ::close(fd);
        return Failure::fromFile(file, path, false, error);
    }
    return std::nullopt;
}

std::optional<Failure> writeReplacing(const QString& path, QByteArrayView bytes)
{
    QSaveFile file(path);
    // Unbuffered: a buffered write fails only in the final flush, and QSaveFile
    // renames the cut-off file into place all the same.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Failure::fromFile(file, path, true, errno);
    // Classified before the cancel, which sets an error of its own.
    auto cancel = [&](int error) {
        const Failure failure = Failure::fromFile(file, path, true, error);
        file.cancelWriting();
        return failure;
    };
    errno = 0;
    if (!writeAll(file, bytes) || !file.flush() || file.error() != QFileDevice::NoError)
        return cancel(errno ? errno : EIO);
    // QSaveFile syncs too but ignores the result; a quota may only show here.
    if (!syncToDisk(file.handle()))
        return cancel(errno);
    if (!file.commit())
        return Failure::fromFile(file, path, true, errno);
    // The rename is on disk only once its folder is.
    if (!syncFolderOf(QFileInfo(path).canonicalFilePath()))
        return Failure::fromFile(file, path, true, errno);
    return std::nullopt;
}

} // namespace qb::platform
