#pragma once

// Running the installed programs and the system's packaging tools from tests.

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace qb::test {

struct Run
{
    int exitCode = -1; // -1: did not start, crashed or hung
    QString output;    // stdout, and stderr too unless kept apart
    QString errors;    // stderr when kept apart
};

inline Run run(const QString& program, const QStringList& args,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
               bool separateErrors = false)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(separateErrors ? QProcess::SeparateChannels : QProcess::MergedChannels);
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(300000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAllStandardOutput());
    if (separateErrors)
        r.errors = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The text of a gzip file (a manual page, the changelog), empty when it is none.
inline QString gunzipText(const QString& path)
{
    const Run r = run(QStringLiteral("gzip"), {QStringLiteral("-dc"), path},
                      QProcessEnvironment::systemEnvironment(), true);
    return r.exitCode == 0 ? r.output : QString();
}

inline QString tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

} // namespace qb::test
