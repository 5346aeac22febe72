/*
 * Turns error numbers and failed file operations into Failure values with a Russian description.
 * The factories end in fromNumber, which pairs the number with the text from describe. fromFile
 * has the real work: it looks at the path first, then the system's error number, then Qt's error
 * class, and the first match wins.
 */
#include "Failure.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace qb {

namespace {
QString describe(int number)
{
    switch (number) {
    case FailNo::Overflow:
        return QStringLiteral("Переполнение");
    case FailNo::OutOfMemory:
        return QStringLiteral("Недостаточно памяти");
    case FailNo::IndexOutOfRange:
        return QStringLiteral("Индекс вне допустимого диапазона");
    case FailNo::BadFileName:
        return QStringLiteral("Неверное имя файла");
    case FailNo::FileNotFound:
        return QStringLiteral("Файл не найден");
    case FailNo::DeviceIo:
        return QStringLiteral("Ошибка ввода-вывода");
    case FailNo::DiskFull:
        return QStringLiteral("Диск заполнен");
    case FailNo::PermissionDenied:
        return QStringLiteral("Отказано в доступе");
    case FailNo::PathFileAccess:
        return QStringLiteral("Ошибка доступа к пути или файлу");
    case FailNo::PathNotFound:
        return QStringLiteral("Путь не найден");
    // An unlisted number still gets a text; text() then shows the number beside it.
    default:
        return QStringLiteral("Ошибка");
    }
}
} // namespace

QString Failure::text() const
{
    return description + QStringLiteral(" (№") + QString::number(number) + QStringLiteral(").");
}

Failure Failure::fromNumber(int number)
{
    return {number, describe(number)};
}
Failure Failure::overflow()
{
    return fromNumber(FailNo::Overflow);
}
Failure Failure::indexOutOfRange()
{
    return fromNumber(FailNo::IndexOutOfRange);
}
// The text is static QStringLiteral data, so describing the failure needs no heap when memory has
// run out.
Failure Failure::outOfMemory()
{
    return fromNumber(FailNo::OutOfMemory);
}

Failure Failure::fromFile(const QFileDevice& file, const QString& path, bool writing, int sysError)
{
    // A NUL inside the name would end it early for the system and so name another file.
    if (path.isEmpty() || path.contains(QChar(0)))
        return fromNumber(FailNo::BadFileName);

    // Queried after the failure, so it shows the path as it is now, not as it was when the call
    // failed.
    const QFileInfo info(path);
    // A folder, FIFO or device is no base file.
    if (info.exists() && !info.isFile())
        return fromNumber(FailNo::PathFileAccess);
    // A relative name in a working folder that was removed has no folder at all.
    if (info.isRelative() && !QFileInfo(QDir::currentPath()).isDir())
        return fromNumber(FailNo::PathNotFound);
    // Through a symbolic link the folder that matters is the target's.
    const QFileInfo folder(info.isSymLink() ? QFileInfo(info.symLinkTarget()).absolutePath()
                                            : info.absolutePath());
    // For a dangling link this tests the target's folder; if only the target file is missing,
    // reading goes on to FileNotFound.
    if (!folder.exists() || !folder.isDir())
        return fromNumber(FailNo::PathNotFound);
    if (!writing && !info.exists())
        return fromNumber(FailNo::FileNotFound);
    // The folder was there a moment ago: a part of the path went missing since.
    if (writing && (sysError == ENOENT || sysError == ENOTDIR))
        return fromNumber(FailNo::PathNotFound);
    // The system's number comes before file.error(), whose classes are coarser. A sysError of 0
    // matches none of these tests.
    if (sysError == EIO)
        return fromNumber(FailNo::DeviceIo);

    // A file-size limit is a quota on one file.
    if (sysError == ENOSPC || sysError == EFBIG
#ifdef EDQUOT
        || sysError == EDQUOT
#endif
    )
        return fromNumber(FailNo::DiskFull);
    // A read-only file system (EROFS) counts as denied permission.
    if (sysError == EACCES || sysError == EPERM || sysError == EROFS)
        return fromNumber(FailNo::PermissionDenied);

    switch (file.error()) {
    case QFileDevice::PermissionsError:
        return fromNumber(FailNo::PermissionDenied);
    case QFileDevice::ResourceError:
        return fromNumber(FailNo::DiskFull);
    case QFileDevice::ReadError:
    case QFileDevice::WriteError:
    case QFileDevice::FatalError:
        return fromNumber(FailNo::DeviceIo);
    // Open errors, among others, say too little here and are left to the permission test below.
    default:
        break;
    }
    // A read gets here only if the file exists; a write may be creating it, hence the extra
    // exists() test.
    if (writing ? (info.exists() && !info.isWritable()) : !info.isReadable())
        return fromNumber(FailNo::PermissionDenied);
    return fromNumber(FailNo::PathFileAccess);
}

} // namespace qb
