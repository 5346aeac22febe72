#include "SafeFile.h"

#include "FileName.h"
#include "SafeFilePlatform.h"

#include <QFileInfo>

#include <cerrno>

namespace qb {

bool isRegularOrAbsent(const QString& path)
{
    const QFileInfo info(path);
    return !info.exists() || info.isFile();
}

std::optional<Failure> openRegularFile(QFile& file, const QString& path, qint64 maxSize)
{
    file.setFileName(path);
    // A NUL would make the system open the name cut short there.
    if (path.isEmpty() || path.contains(QChar(0)))
        return Failure::fromNumber(FailNo::BadFileName);
    // Its bytes would name another file.
    if (!isFaithfulName(path))
        return unfaithfulName();
    return platform::openRegular(file, path, maxSize);
}

std::optional<Failure> saveFileGuarded(const QString& path, QByteArrayView bytes)
{
    if (!path.isEmpty() && !isFaithfulName(path))
        return unfaithfulName();
    // No name, one cut short by a NUL, or a folder, FIFO or device under it.
    if (path.isEmpty() || path.contains(QChar(0)) || !isRegularOrAbsent(path)) {
        const QFile file(path);
        return Failure::fromFile(file, path, true, EINVAL);
    }
    return platform::writeReplacing(path, bytes);
}

} // namespace qb
