// Recovery copies and the look at the base file, against what they ride on:
// the GUI thread's share of a copy (a snapshot of the store handed to the
// writer) against one refill of the question list, and the look before a save
// against the save itself. Bases of three sizes.
//
//     bench_recovery [--reps N]

#include "WindowBench.h"

#include "base/FileFingerprint.h"
#include "base/RecoveryStore.h"
#include "base/RecoveryWriter.h"

#include <QApplication>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::bench;

int main(int argc, char** argv)
{
    preferOffscreen();
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QApplication app(argc, argv);
    const int reps = repsArgument(7);

    WindowBench bench;
    ui::Form1& window = bench.window;
    window.show();
    // "first": the first copy of a base copies the whole store; later ones
    // only what changed since.
    std::printf("%-10s %12s %12s %12s %7s %12s %12s %12s %7s\n", "questions", "ReloadCombo",
                "first", "snapshot", "ratio", "copy (bg)", "save", "look", "ratio");
    bool within = true;
    for (int questions : {300, 5000, MaxQuest}) {
        const QString path = bench.dir.filePath(u"bench%1.qb2"_s.arg(questions));
        writeSample(path, questions, 20250101u + quint32(questions));
        window.openFile(path);
        if (window.BaseName != path)
            fail(u"the sample base did not open"_s);

        std::vector<double> reload, snapshot, copy, save, look;
        RecoveryStore store(data.filePath(u"copies"_s));
        RecoveryWriter writer(store);
        RecoveryInfo info;
        info.basePath = path;
        for (int r = 0; r < reps; ++r) {
            reload.push_back(elapsedMs([&] { window.ReloadCombo(); }));
            // What the GUI thread does per copy; the writer does the rest.
            snapshot.push_back(elapsedMs([&] { writer.write(u"b-bench"_s, info, *bench.store); }));
            copy.push_back(elapsedMs([&] { writer.waitIdle(); }));
            window.EditBase = true;
            save.push_back(elapsedMs([&] { window.mnuDataBaseSave_Click(); }));
            // The look of a save over an unchanged file: its size and time,
            // then the hash of its bytes.
            look.push_back(elapsedMs([&] {
                const FileFingerprint known = statFile(path);
                if (!fingerprintFile(path).sameAs(known))
                    fail(u"the base changed under the benchmark"_s);
            }));
        }
        if (!bench.messages.isEmpty())
            fail(bench.messages.join(u'\n'));
        const double snapshotRatio = median(snapshot) / median(reload);
        const double lookRatio = median(look) / median(save);
        within = within && snapshotRatio <= 2.0 && lookRatio <= 0.05;
        std::printf("%-10d %10.2fms %10.2fms %10.2fms %6.2fx %10.2fms %10.2fms %10.2fms %6.1f%%\n",
                    questions, median(reload), snapshot.front(), median(snapshot), snapshotRatio,
                    median(copy), median(save), median(look), lookRatio * 100);
    }
    std::printf("targets: snapshot <= 2x ReloadCombo, look <= 5%% of a save: %s\n",
                within ? "met" : "MISSED");
    return 0;
}
