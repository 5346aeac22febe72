// `qbtool check` over 50, 100 and 200 bases of 500 questions, each a fresh
// process as users run it, against `qbtool info` of the same files (their loads
// and little else); the ratios against 50 bases show how it grows.
// Run: bench_check [--reps N] [--qbtool PATH] (PATH: another build to compare)

#include "BenchSupport.h"

#include "tools/BaseIo.h"
#include "tools/SampleBase.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::bench;

namespace {

constexpr int QuestionsPerBase = 500;
// Must stay in ascending order: the last count decides how many files are written, and the first
// is the base of the growth ratios.
constexpr int Counts[] = {50, 100, 200};
constexpr double TargetRatio = 1.1; // check / loads, 200 bases

double runMs(const QString& qbtool, const QString& command, const QStringList& files)
{
    // All files go to one process as arguments after the command word, so process start is paid
    // once per run and not once per base.
    return toolMs(qbtool, QStringList{command} + files, 600000);
}

double medianMs(const QString& qbtool, const QString& command, const QStringList& files, int reps)
{
    // The result is dropped, so reading the files from disk for the first time does not count.
    runMs(qbtool, command, files); // warm-up: page cache
    std::vector<double> times;
    for (int r = 0; r < reps; ++r)
        times.push_back(runMs(qbtool, command, files));
    return median(times);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int reps = repsArgument(5);
    const QStringList args = QCoreApplication::arguments();
    // The path built in at compile time is the default; `--qbtool` replaces it only when a value
    // follows.
    QString qbtool = QStringLiteral(QBTOOL_PATH);
    if (const qsizetype i = args.indexOf(u"--qbtool"_s); i >= 0 && i + 1 < args.size())
        qbtool = args[i + 1];

    QTemporaryDir dir;
    if (!dir.isValid())
        fail(u"no temporary folder"_s);
    QStringList files;
    // One store serves every file: it is refilled and written out again on each round.
    auto disk = std::make_unique<tool::BaseOnDisk>();
    for (int i = 0; i < Counts[2]; ++i) {
        fillSampleBase(disk->store(), QuestionsPerBase, quint32(i + 1));
        files << dir.filePath(u"base%1.qb%2"_s.arg(i).arg(i % 7));
        if (const auto failure = disk->write(files.last()))
            fail(failure->text());
    }

    std::printf("qbtool check against qbtool info (the loads), %d questions a base, median of "
                "%d runs\n",
                QuestionsPerBase, reps);
    double baseline = 0;
    for (const int count : Counts) {
        // Each selection is the start of the same list, so the 100 bases include the 50 measured
        // before.
        const QStringList some = files.mid(0, count);
        const double check = medianMs(qbtool, u"check"_s, some, reps);
        const double loads = medianMs(qbtool, u"info"_s, some, reps);
        // Still 0 only in the first round, so the check time of 50 bases becomes the baseline for
        // all rows.
        if (baseline == 0)
            baseline = check;
        // For 200 bases the linear figure is 200 / 50 = x4.00. A check at x4.40 of the baseline
        // would therefore be growing faster than the number of files.
        std::printf("  %3d bases (%6d questions): check %7.1f ms, loads %7.1f ms: x%.2f of the "
                    "loads; x%.2f of 50 bases (x%.2f linear)\n",
                    count, count * QuestionsPerBase, check, loads, check / loads, check / baseline,
                    double(count) / Counts[0]);
        // The goal is judged on the largest selection alone, where process start weighs least.
        if (count == Counts[2])
            std::printf("  200 bases: check x%.2f of the loads, %s the x%.1f goal\n", check / loads,
                        check / loads <= TargetRatio ? "within" : "OVER", TargetRatio);
    }
    return 0;
}
