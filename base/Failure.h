#pragma once

#include <QFileDevice>
#include <QString>

namespace qb {

// Title of every message box the program shows.
inline QString appMessageTitle()
{
    return QStringLiteral("Тривикон !");
}

// Fixed failure numbers; each kind of failure always reports the same one.
namespace FailNo {
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int IndexOutOfRange = 9;
constexpr int BadFileName = 52;
constexpr int FileNotFound = 53;
constexpr int DeviceIo = 57;
constexpr int DiskFull = 61;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
} // namespace FailNo

struct Failure
{
    int number = 0;
    QString description;

    // The one form every failure is shown in: description + " (№" + number + ")."
    QString text() const;

    static Failure overflow();
    static Failure indexOutOfRange();
    static Failure outOfMemory();
    // Classifies a failed open/read/write of the file at `path`.
    // `sysError` is errno right after the failed call, when known.
    static Failure fromFile(const QFileDevice& file, const QString& path, bool writing,
                            int sysError = 0);
    static Failure fromNumber(int number);
};

// Where failures go: a message box in the editor, stderr in the tools, a list in tests.
class FailureSink
{
public:
    virtual ~FailureSink() = default;
    virtual void report(const Failure& failure) = 0;
};

} // namespace qb
