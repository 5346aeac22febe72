// Loader and writer speed and the memory a full base takes, against the plain
// file operations they are built on. Run: bench_base [--reps N]
// (bench_base --memory FILE is the fresh process that measures memory).

#include "BenchSupport.h"

#include "base/BaseFile.h"
#include "tools/SampleBase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::bench;

namespace {

constexpr int Questions = 30000;
// The goals the issues set, as ratios in one run: one more load within 12× of
// reading the file, a save within 3× of writing its bytes, what a load adds at
// most 2.5× the file and its peak under 3×.
constexpr double LoadTarget = 12.0;
constexpr double WriteTarget = 3.0;
struct MemoryGoal
{
    double ratio;
    bool orEqual; // met by the ratio itself
};
constexpr MemoryGoal AddedGoal{2.5, true};
constexpr MemoryGoal PeakGoal{3.0, false};

// A store with everything needed to load and write it. The codec and the file are built from the
// members above them, and members are initialised in declaration order, so that order must stay.
struct Base
{
    QuestionStore store;
    BaseFields fields;
    RecordingSink sink;
    TextCodec codec{sink};
    BaseFile file{store, fields, codec, sink};
};

// `prepare` runs untimed before every run.
double medianMs(int reps, const std::function<void()>& run,
                const std::function<void()>& prepare = {})
{
    if (prepare)
        prepare();
    run(); // warm-up: caches, allocator, page cache
    std::vector<double> times;
    for (int i = 0; i < reps; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With an even number of runs this is the upper of the two middle times: for 4 runs, index 2,
    // the third fastest. At least one run is needed, or the index falls outside the empty vector.
    return times[times.size() / 2];
}

// Bytes of heap in use, or -1 where the C library cannot tell.
qint64 heapInUse()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    // Large blocks that the allocator maps separately are counted in hblkhd and not in uordblks,
    // so both are added.
    return static_cast<qint64>(info.uordblks + info.hblkhd);
#else
    return -1;
#endif
}

QString mb(qint64 bytes)
{
    return QString::number(static_cast<double>(bytes) / 1048576.0, 'f', 2);
}

QString ratioLine(qint64 added, qint64 fileSize, MemoryGoal goal)
{
    const double ratio = static_cast<double>(added) / static_cast<double>(fileSize);
    const bool met = goal.orEqual ? ratio <= goal.ratio : ratio < goal.ratio;
    return mb(added) + u" MB = "_s + QString::number(ratio, 'f', 2) + u"× file, target "_s +
           (goal.orEqual ? u"≤ "_s : u"< "_s) + QString::number(goal.ratio) + u"×: "_s +
           (met ? u"ok"_s : u"MISSED"_s);
}

void print(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
}

// Runs in a process of its own so that the peak is the load's and the heap holds
// nothing left over from the timing runs.
int memoryMode(const QString& path)
{
    const qint64 fileSize = QFileInfo(path).size();
    Base base;
    base.store.freeAll();
    base.fields.BaseName = path;

    const qint64 heapBefore = heapInUse();
    const bool peakReset = resetPeak();
    const qint64 rssBefore = procStatus("VmRSS");
    base.file.LoadBase();
    const qint64 heapAfter = heapInUse();
    const qint64 peakAfter = procStatus("VmHWM");
    if (base.store.count() != Questions || !base.sink.isEmpty())
        fail(u"load failed: "_s + base.sink.texts().join(u"; "_s));

    if (heapBefore < 0)
        print(u"heap added by LoadBase:  n/a"_s);
    else
        print(u"heap added by LoadBase:  "_s +
              ratioLine(heapAfter - heapBefore, fileSize, AddedGoal));
    if (rssBefore < 0 || peakAfter < 0)
        print(u"peak resident during LoadBase:  n/a"_s);
    else
        print(u"peak resident during LoadBase:  "_s +
              ratioLine(peakAfter - rssBefore, fileSize, PeakGoal) +
              (peakReset ? QString() : u" (peak not reset; may include start-up)"_s));
    return 0;
}

} // namespace

// Writes a sample base, proves that it loads back unchanged, times loading and writing against raw
// file access, then starts itself again with --memory to measure the load in a fresh process.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == u"--memory"_s)
        return memoryMode(args[2]);
    int reps = 9;
    if (args.size() == 3 && args[1] == u"--reps"_s)
        reps = qMax(1, args[2].toInt());
    else if (args.size() != 1)
        fail(u"usage: bench_base [--reps N]"_s);

    QTemporaryDir dir;
    if (!dir.isValid())
        fail(u"no temporary folder"_s);
    const QString basePath = dir.filePath(u"bench.qb0"_s);
    const QString rawPath = dir.filePath(u"raw.qb0"_s);
    const QString writePath = dir.filePath(u"write.qb0"_s);

    Base sample;
    fillSampleBase(sample.store, Questions, 2024);
    sample.fields.BaseName = basePath;
    if (const auto failure = sample.file.WriteBase())
        fail(failure->text());
    QFile file(basePath);
    if (!file.open(QIODevice::ReadOnly))
        fail(u"cannot read the sample base"_s);
    // Kept for the whole run: its size checks the raw reads, and its content is what the raw write
    // puts on disk.
    const QByteArray bytes = file.readAll();
    file.close();

    // The timed load must really give the base back.
    Base loaded;
    loaded.fields.BaseName = basePath;
    loaded.file.LoadBase();
    if (!loaded.sink.isEmpty() || loaded.store.count() != Questions)
        fail(u"load failed: "_s + loaded.sink.texts().join(u"; "_s));
    // A matching count does not show that the texts are right, so each question and its answers
    // are compared with the store the file was written from.
    for (int n = 1; n <= Questions; ++n) {
        if (loaded.store.QuestText[n] != sample.store.QuestText[n] ||
            loaded.store.QuestVersions[n] != sample.store.QuestVersions[n])
            fail(u"question "_s + QString::number(n) + u" differs after loading"_s);
    }

    // Opening the file is part of the measured time, and the size check keeps a short read from
    // passing as a fast one.
    const double readMs = medianMs(reps, [&] {
        QFile f(basePath);
        if (!f.open(QIODevice::ReadOnly) || f.readAll().size() != bytes.size())
            fail(u"read failed"_s);
    });
    // The store already holds the base: the case of the dialogs that load one
    // file after another.
    const double loadMs = medianMs(reps, [&] { loaded.file.LoadBase(); });
    // Freeing the store runs untimed before the warm-up and before each run, so each load starts
    // from cleared texts instead of those left by the previous load.
    const double emptyLoadMs = medianMs(
        reps, [&] { loaded.file.LoadBase(); }, [&] { loaded.store.freeAll(); });
    const double rawWriteMs = medianMs(reps, [&] {
        QSaveFile f(rawPath);
        // QSaveFile writes to a temporary file that commit renames to the target, so the baseline
        // includes that step.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            fail(u"write failed"_s);
    });
    // Writing goes to another path so that basePath stays as it is for the memory process. The
    // store is full at this point, since the last timed run above ended with a load.
    loaded.fields.BaseName = writePath;
    loaded.fields.ZeroInfo = false;
    const double writeMs = medianMs(reps, [&] {
        if (const auto failure = loaded.file.WriteBase())
            fail(failure->text());
    });

    const auto ms = [](double v) -> QString {
        return QString::number(v, 'f', 2).rightJustified(9) + u" ms"_s;
    };
    const auto verdict = [](double ratio, double target) -> QString {
        // The unrounded ratio is compared: 5.004 against a target of 5 prints as 5.00 and still
        // counts as missed.
        return QString::number(ratio, 'f', 2) + u"×, target ≤ "_s + QString::number(target) +
               u"×: "_s + (ratio <= target ? u"ok"_s : u"MISSED"_s);
    };
    print(u"base: "_s + QString::number(Questions) + u" questions, "_s +
          QString::number(bytes.size()) + u" bytes ("_s + mb(bytes.size()) +
          u" MB); medians of "_s + QString::number(reps) + u" runs after a warm-up"_s);
    print(u"read (QFile::readAll)    "_s + ms(readMs));
    print(u"LoadBase into full store "_s + ms(loadMs) + u"   LoadBase/read "_s +
          verdict(loadMs / readMs, LoadTarget));
    print(u"LoadBase into empty store"_s + ms(emptyLoadMs) + u"   LoadBase/read "_s +
          verdict(emptyLoadMs / readMs, LoadTarget));
    print(u"write (QSaveFile)        "_s + ms(rawWriteMs));
    print(u"WriteBase                "_s + ms(writeMs) + u"   WriteBase/write "_s +
          verdict(writeMs / rawWriteMs, WriteTarget));
    // The child writes straight to the same output, so lines still buffered here would otherwise
    // appear after its own.
    std::fflush(stdout);

    QProcess memory;
    memory.setProcessChannelMode(QProcess::ForwardedChannels);
    memory.start(QCoreApplication::applicationFilePath(), {u"--memory"_s, basePath});
    // There is no time limit on the wait. A failed measurement costs only the memory lines; the
    // timings above stand and the exit code stays 0.
    if (!memory.waitForFinished(-1) || memory.exitStatus() != QProcess::NormalExit ||
        memory.exitCode() != 0)
        print(u"memory: n/a (the measuring process failed)"_s);
    return 0;
}
