#include "Console.h"

#include "base/Failure.h"

#include <cerrno>
#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace qb::tool {

namespace {
// errno of the first write to stdout that failed; 0 while all went out.
int outError = 0;

void noteOutFailure()
{
    if (outError == 0)
        outError = errno != 0 ? errno : EIO;
}

Failure outFailure()
{
    switch (outError) {
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return Failure::fromNumber(FailNo::DiskFull);
    case EACCES:
    case EPERM:
        return Failure::fromNumber(FailNo::PermissionDenied);
    default:
        return Failure::fromNumber(FailNo::DeviceIo);
    }
}
} // namespace

bool writeOut(const QByteArray& utf8)
{
    if (outError != 0)
        return false;
    errno = 0;
    const auto size = static_cast<size_t>(utf8.size());
    if (std::fwrite(utf8.constData(), 1, size, stdout) != size || std::fflush(stdout) != 0) {
        noteOutFailure();
        return false;
    }
    return true;
}

bool writeOut(const QString& text)
{
    return writeOut(text.toUtf8());
}

int finishOutput(int status, int failedStatus)
{
    errno = 0;
    if (outError == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout) != 0))
        noteOutFailure();
    errno = 0;
    // The close is where a file system may report the write at last.
    if (std::fclose(stdout) != 0)
        noteOutFailure();
    if (outError == 0)
        return status;
    writeErr(QStringLiteral("qbtool: запись в стандартный вывод: ") + outFailure().text() + u'\n');
    return failedStatus;
}

void writeErr(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stderr);
    std::fflush(stderr);
}

void prepareConsole()
{
#ifdef Q_OS_WIN
    SetConsoleOutputCP(CP_UTF8);
    // Bytes as they are: no CR added before each LF, and a 0x1A in a JSON on
    // stdin is no end of file.
    for (FILE* stream : {stdin, stdout, stderr})
        _setmode(_fileno(stream), _O_BINARY);
#endif
}

} // namespace qb::tool
