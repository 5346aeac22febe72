// Reading and indexing a folder of bases beside the open one (the collection)
// against `qbtool check` of the same files, for 200 bases of 500 questions and
// 20 bases of 5000; meanwhile the longest time the event loop went without
// turning, against one frame.
// Run: bench_collection [--reps N] (best from an optimised build)

#include "BenchSupport.h"

#include "check/Collection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::bench;

namespace {

constexpr double TargetRatio = 1.2; // indexing / qbtool check
constexpr double FrameMs = 1000.0 / 60;

struct Shape
{
    int bases;
    int questions;
};

struct Indexing
{
    double ms = 0;
    double longestGapMs = 0; // the event loop's longest stop
    int bases = 0;
};

Indexing indexFolder(const QString& folder)
{
    Indexing run;
    check::Collection collection;
    QEventLoop loop;
    QObject::connect(&collection, &check::Collection::becameSettled, &loop, &QEventLoop::quit);
    // A tick as often as the loop can turn: the gaps between ticks are what
    // the window would not paint.
    QTimer tick;
    tick.setInterval(0);
    QElapsedTimer sinceTick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        run.longestGapMs = std::max(run.longestGapMs, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.start();
    });
    QElapsedTimer timer;
    timer.start();
    sinceTick.start();
    tick.start();
    collection.follow(folder, QString());
    if (!collection.settled())
        loop.exec();
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    run.longestGapMs = std::max(run.longestGapMs, double(sinceTick.nsecsElapsed()) / 1e6);
    run.bases = int(collection.bases().size());
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int reps = repsArgument(5);
    const QString qbtool = QStringLiteral(QBTOOL_PATH);
    std::printf("bench_collection: indexing a folder against qbtool check of its files, median "
                "of %d runs\n",
                reps);
    for (const Shape shape : {Shape{200, 500}, Shape{20, 5000}}) {
        QTemporaryDir dir;
        if (!dir.isValid())
            fail(u"no temporary folder"_s);
        QStringList files;
        for (int i = 0; i < shape.bases; ++i) {
            files << QDir(dir.path()).filePath(u"base%1.qb%2"_s.arg(i).arg(i % 7));
            writeSample(files.last(), shape.questions, quint32(i + 1));
        }
        toolMs(qbtool, QStringList{u"check"_s} + files, 600000); // warm-up: page cache
        indexFolder(dir.path());
        std::vector<double> checks, indexings, gaps;
        for (int r = 0; r < reps; ++r) {
            checks.push_back(toolMs(qbtool, QStringList{u"check"_s} + files, 600000));
            const Indexing run = indexFolder(dir.path());
            if (run.bases != shape.bases)
                fail(u"the collection holds %1 bases of %2"_s.arg(run.bases).arg(shape.bases));
            indexings.push_back(run.ms);
            gaps.push_back(run.longestGapMs);
        }
        const double check = median(checks), indexing = median(indexings);
        const double gap = *std::max_element(gaps.begin(), gaps.end());
        std::printf("  %3d bases of %4d: qbtool check %7.1f ms, indexing %7.1f ms: x%.2f "
                    "(target <= x%.1f)%s; longest stop of the event loop %.1f ms (a frame "
                    "%.1f ms)%s\n",
                    shape.bases, shape.questions, check, indexing, indexing / check, TargetRatio,
                    indexing / check <= TargetRatio ? "" : "  MISSED", gap, FrameMs,
                    gap <= FrameMs ? "" : "  MISSED");
    }
    return 0;
}
