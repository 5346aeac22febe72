#pragma once

// What the benchmarks share: a stop with a message,
// timing, the process's resident memory and writing sample bases.

#include "base/BaseFile.h"
#include "base/Random.h"
#include "base/RecordingSink.h"
#include "tools/SampleBase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace qb::bench {

// Stops the benchmark, naming it and what went wrong.
[[noreturn]] inline void fail(const QString& what)
{
    std::fprintf(stderr, "%s: %s\n", QCoreApplication::applicationName().toUtf8().constData(),
                 what.toUtf8().constData());
    std::exit(1);
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double elapsedMs(const std::function<void()>& run)
{
    QElapsedTimer t;
    t.start();
    run();
    return double(t.nsecsElapsed()) / 1e6;
}

// The N of "--reps N" on the command line, or `fallback`.
// Window benchmarks run offscreen unless QT_QPA_PLATFORM names a platform.
inline void preferOffscreen()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Wall time of one run of `program` with its output dropped; fails when it
// crashes, outlasts `timeoutMs` (-1: no limit) or exits 2 (it could not work).
inline double toolMs(const QString& program, const QStringList& args, int timeoutMs = -1)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() == 2)
        fail(program + u' ' + args.join(u' ') + QStringLiteral(" failed: ") +
             QString::fromUtf8(p.readAllStandardError()));
    return double(timer.nsecsElapsed()) / 1e6;
}

inline int repsArgument(int fallback)
{
    const QStringList args = QCoreApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--reps"));
    if (at >= 0 && at + 1 < args.size())
        return std::max(1, args[at + 1].toInt());
    return fallback;
}

// A "VmRSS"/"VmHWM" line of /proc/self/status in bytes, or -1.
inline qint64 procStatus(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Sets the peak resident size back to the current one (Linux 4.0 and later).
inline bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// Writes `store` as the base at `path`.
inline void writeStore(const QString& path, QuestionStore& store, quint32 seed)
{
    BaseFields fields;
    fields.BaseName = path;
    RecordingSink sink;
    Random random(seed);
    TextCodec codec(sink, random);
    BaseFile file(store, fields, codec, sink);
    if (const auto failure = file.WriteBase())
        fail(QStringLiteral("writing a sample base: ") + failure->text());
}

// A sample base of `questions` questions at `path`; the same seed gives the same base.
inline void writeSample(const QString& path, int questions, quint32 seed)
{
    auto store = std::make_unique<QuestionStore>();
    fillSampleBase(*store, questions, seed);
    writeStore(path, *store, seed);
}

} // namespace qb::bench
