#pragma once

// Paths that name no base, made in a test folder: what every way into the
// loader must refuse at once, never blocking, never reading 40 GB, never
// opening another file.

#include "base/Failure.h"
#include "base/FileName.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace qb::test {

// A base with one question ("Q?", answers "A" to "D") that loads whole.
inline QByteArray oneQuestionBase()
{
    // Each character of a group pair is 32 + (code - 32): spaces and the rest.
    auto encode = [](const char* cp1251) {
        QByteArray out;
        for (const char* c = cp1251; *c; ++c) {
            out += char(32);
            out += char(static_cast<unsigned char>(*c) - 32);
        }
        return out;
    };
    return "Section Questions\r\n    \x01" + encode("Q?") + '\x02' + encode("A") + '\x03' +
           encode("B") + '\x04' + encode("C") + '\x05' + encode("D") + "\r\nEnd Section\r\n";
}

// The raw bytes of the name that is no UTF-8, and the name its usual decoding
// gives (which names another file).
inline QByteArray badNameBytes()
{
    return QByteArray("bad\xFF.qb0");
}
inline QString badNameTwin()
{
    return QStringLiteral("bad\uFFFD.qb0");
}

#ifdef Q_OS_UNIX
// The kinds only POSIX systems have, at `path` in `folder`.
inline QString makePosixHostilePath(const QString& folder, const QString& kind, const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("fifo")) {
        if (::mkfifo(native.constData(), 0600) != 0)
            qFatal("mkfifo");
    } else if (kind == QLatin1String("device")) {
        if (!QFile::link(QStringLiteral("/dev/zero"), path))
            qFatal("link to a device");
    } else if (kind == QLatin1String("socket")) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr = {};
        addr.sun_family = AF_UNIX;
        if (fd < 0 || size_t(native.size()) >= sizeof addr.sun_path)
            qFatal("socket");
        std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            qFatal("bind");
        ::close(fd);
    } else if (kind == QLatin1String("badname")) {
        QFile twin(QDir(folder).filePath(badNameTwin()));
        if (!twin.open(QIODevice::WriteOnly) || twin.write(oneQuestionBase()) <= 0)
            qFatal("twin");
        const QByteArray raw = QFile::encodeName(folder) + '/' + badNameBytes();
        const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::write(fd, "x", 1) != 1)
            qFatal("bad name");
        ::close(fd);
        return nameFromNative(raw);
    } else {
        qFatal("unknown kind of path");
    }
    return path;
}
#endif

// Makes a path of `kind` named "<kind>.qb0" in `folder` (the bad name:
// "bad\xFF.qb0", beside a loadable twin named as its usual decoding) and
// returns the path as the program gets it. On Windows the device is NUL, and
// FIFOs, sockets and names that are no UTF-16 do not exist.
inline QString makeHostilePath(const QString& folder, const QString& kind)
{
    const QString path = QDir(folder).filePath(kind + QStringLiteral(".qb0"));
    if (kind == QLatin1String("folder")) {
        if (!QDir(folder).mkdir(kind + QStringLiteral(".qb0")))
            qFatal("mkdir");
    } else if (kind == QLatin1String("huge")) {
        // Sparse: no disk is used.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(qint64(40) << 30))
            qFatal("sparse file");
#ifdef Q_OS_UNIX
    } else {
        return makePosixHostilePath(folder, kind, path);
#else
    } else if (kind == QLatin1String("device")) {
        return QStringLiteral("NUL");
    } else {
        qFatal("unknown kind of path");
#endif
    }
    return path;
}

// A temporary folder for hostile paths that it also removes again: QTemporaryDir
// cannot remove a name that is no UTF-8.
class HostileFolder
{
public:
    ~HostileFolder()
    {
#ifdef Q_OS_UNIX
        const QByteArray bad = QFile::encodeName(m_dir.path()) + '/' + badNameBytes();
        ::unlink(bad.constData());
#endif
    }
    bool isValid() const
    {
        return m_dir.isValid();
    }
    QString path() const
    {
        return m_dir.path();
    }
    QString make(const QString& kind) const
    {
        return makeHostilePath(m_dir.path(), kind);
    }

private:
    QTemporaryDir m_dir;
};

struct HostileKind
{
    const char* row;
    QString kind;
    int failure; // the number every way in refuses it with
};

// Every kind of path that names no base. `listed`: only what a file list shows
// (no folder).
inline QList<HostileKind> hostileKinds(bool listed = false)
{
    QList<HostileKind> kinds = {
        {"FIFO", QStringLiteral("fifo"), FailNo::PathFileAccess},
        {"link to a device", QStringLiteral("device"), FailNo::PathFileAccess},
        {"folder", QStringLiteral("folder"), FailNo::PathFileAccess},
        {"socket", QStringLiteral("socket"), FailNo::PathFileAccess},
        {"40 GB sparse file", QStringLiteral("huge"), FailNo::Overflow},
        {"name that is no UTF-8", QStringLiteral("badname"), FailNo::BadFileName}};
#ifndef Q_OS_UNIX
    kinds.removeIf([](const HostileKind& k) {
        return k.kind == QLatin1String("fifo") || k.kind == QLatin1String("socket") ||
               k.kind == QLatin1String("badname");
    });
#endif
    if (listed)
        kinds.removeIf([](const HostileKind& k) { return k.kind == QLatin1String("folder"); });
    return kinds;
}

// The rows of a hostile-path table: kind and the failure number it gets.
inline void addHostileRows(bool listed = false)
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("failure");
    for (const HostileKind& k : hostileKinds(listed))
        QTest::newRow(k.row) << k.kind << k.failure;
}

// The path of the current row of a hostile-path table, made in `folder`, and
// the failure number it must get.
struct HostileCase
{
    QString path;
    int failure = 0;
};
inline HostileCase fetchHostileCase(const HostileFolder& folder)
{
    QFETCH(QString, kind);
    QFETCH(int, failure);
    return {folder.make(kind), failure};
}

// `text` is the failure form of number `number`.
inline bool isFailureText(const QString& text, int number)
{
    return text.endsWith(QStringLiteral(" (№%1).").arg(number));
}

} // namespace qb::test
