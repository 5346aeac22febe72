// `qbtool check` over 50, 100 and 200 bases of 500 questions, each a fresh
// process as users run it; the ratios against 50 bases show how it grows.
// Run: bench_check [--reps N]

#include "tools/BaseIo.h"
#include "tools/SampleBase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace qb;

namespace {

constexpr int QuestionsPerBase = 500;
constexpr int Counts[] = {50, 100, 200};
constexpr double TargetMs = 2000; // 200 bases

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "bench_check: %s\n", what.toUtf8().constData());
    std::exit(1);
}

double checkMs(const QStringList& files)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    p.start(QStringLiteral(QBTOOL_PATH), QStringList{u"check"_s} + files);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() == 2)
        fail(u"qbtool check failed: "_s + QString::fromUtf8(p.readAllStandardError()));
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int reps = 5;
    const QStringList args = QCoreApplication::arguments();
    if (const qsizetype i = args.indexOf(u"--reps"_s); i >= 0 && i + 1 < args.size())
        reps = qMax(1, args[i + 1].toInt());

    QTemporaryDir dir;
    if (!dir.isValid())
        fail(u"no temporary folder"_s);
    QStringList files;
    auto disk = std::make_unique<tool::BaseOnDisk>();
    for (int i = 0; i < Counts[2]; ++i) {
        fillSampleBase(disk->store(), QuestionsPerBase, quint32(i + 1));
        files << dir.filePath(u"base%1.qb%2"_s.arg(i).arg(i % 7));
        if (const auto failure = disk->write(files.last()))
            fail(failure->text());
    }

    std::printf("qbtool check, %d questions a base, median of %d runs\n", QuestionsPerBase, reps);
    double baseline = 0;
    for (const int count : Counts) {
        const QStringList some = files.mid(0, count);
        checkMs(some); // warm-up: page cache
        std::vector<double> times;
        for (int r = 0; r < reps; ++r)
            times.push_back(checkMs(some));
        std::sort(times.begin(), times.end());
        const double ms = times[times.size() / 2];
        if (baseline == 0)
            baseline = ms;
        std::printf("  %3d bases (%6d questions): %8.1f ms  x%.2f of 50 bases (x%.2f linear)\n",
                    count, count * QuestionsPerBase, ms, ms / baseline, double(count) / Counts[0]);
        if (count == Counts[2])
            std::printf("  200 bases %s the %.0f ms target\n", ms < TargetMs ? "within" : "OVER",
                        TargetMs);
    }
    return 0;
}
