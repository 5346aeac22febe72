#pragma once

// Runs the built qbtool as users do, and small file helpers, for the tests of
// its commands.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace qb::test {

struct ToolRun
{
    int exitCode = -1; // -1: did not end normally
    QString out;
    QString err;
};

// `inChild` runs in the child before qbtool starts (limits, signals); a run
// longer than `timeoutMs` is killed and counts as not ended normally.
inline ToolRun runQbtool(const QStringList& args, const std::function<void()>& inChild = {},
                         int timeoutMs = 120000)
{
    QProcess p;
#ifdef Q_OS_UNIX
    if (inChild)
        p.setChildProcessModifier(inChild);
#else
    Q_ASSERT_X(!inChild, "runQbtool", "no child-process hook on this system");
#endif
    p.start(QStringLiteral(QBTOOL_PATH), args);
    ToolRun r;
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool putFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace qb::test
