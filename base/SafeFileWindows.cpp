#include "SafeFile.h"
#include "SafeFilePlatform.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace qb::platform {

namespace {

// The C library's number for a system error, as the failure messages know them.
int errnoOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME:
        return ENAMETOOLONG;
    default:
        return EIO;
    }
}

std::wstring nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

} // namespace

std::optional<Failure> openRegular(QFile& file, const QString& path, qint64 maxSize)
{
    // Judged by the handle itself: a device (NUL, CON, COM1), a pipe or a
    // folder is refused before a byte is read. A busy pipe fails the open
    // instead of waiting, and a folder opens only with backup semantics.
    const HANDLE handle = CreateFileW(nativePath(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return Failure::fromFile(file, path, false, errnoOf(GetLastError()));
    BY_HANDLE_FILE_INFORMATION info = {};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(handle);
        return Failure::fromNumber(FailNo::PathFileAccess);
    }
    const qint64 size = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > maxSize) {
        CloseHandle(handle);
        return Failure::overflow();
    }
    const int fd = _open_osfhandle(intptr_t(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return Failure::fromFile(file, path, false, EMFILE);
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        _close(fd);
        return Failure::fromFile(file, path, false, EIO);
    }
    return std::nullopt;
}

std::optional<Failure> writeReplacing(const QString& path, QByteArrayView bytes)
{
    QFile target(path);
    // A read-only file stays, as QSaveFile keeps it elsewhere: the move alone
    // would replace it where the system allows that.
    const QFileInfo info(path);
    if (info.exists() && !info.isWritable())
        return Failure::fromFile(target, path, true, EACCES);
    // A new file beside the old one, flushed to the disk and then moved over
    // it with write-through: the old file stays whole until the new one is.
    // (QSaveFile renames without write-through.)
    const QString full = QFileInfo(path).absoluteFilePath();
    std::wstring temp;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 16 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        temp =
            nativePath(full + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(),
                                                            8, 16, QLatin1Char('0')));
        handle = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return Failure::fromFile(target, path, true, errnoOf(GetLastError()));
    }
    if (handle == INVALID_HANDLE_VALUE)
        return Failure::fromFile(target, path, true, EEXIST);
    auto fail = [&](DWORD error) {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        DeleteFileW(temp.c_str());
        return Failure::fromFile(target, path, true, errnoOf(error));
    };
    const char* data = bytes.data();
    for (qsizetype left = bytes.size(); left > 0;) {
        const DWORD chunk = DWORD(qMin<qsizetype>(left, 1 << 30));
        DWORD written = 0;
        if (!WriteFile(handle, data, chunk, &written, nullptr) || written == 0)
            return fail(GetLastError());
        data += written;
        left -= written;
    }
    if (!FlushFileBuffers(handle))
        return fail(GetLastError());
    CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
    if (!MoveFileExW(temp.c_str(), nativePath(full).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(GetLastError());
    return std::nullopt;
}

} // namespace qb::platform
