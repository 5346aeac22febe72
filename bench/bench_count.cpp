// The count tool's pass over a selection, against the loader alone on the same
// files, and its peak memory over full bases. Run: bench_count [--reps N]
// [--pass-only] (--pass-only: the small-bases pass alone, for a profiler).
// Offscreen unless QT_QPA_PLATFORM says otherwise; best from an optimised build.

#include "BenchSupport.h"

#include "base/BaseFile.h"
#include "base/Random.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "tools/SampleBase.h"
#include "ui/dialogs/FolderBrowser.h"
#include "ui/dialogs/Form6.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/main/Clock.h"
#include "ui/main/Form1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::bench;

namespace {

constexpr int SmallBases = 200;
constexpr int SmallQuestions = 500;
constexpr int FullBases = 10;
constexpr double PassTarget = 1.1; // pass / bare LoadBase calls

// Writes `files` bases of `questions` questions each into `folder`.
QStringList writeBases(const QString& folder, int files, int questions)
{
    QDir().mkpath(folder);
    // One store is refilled for each file, so memory does not grow with the number of bases
    // written.
    auto store = std::make_unique<QuestionStore>();
    RecordingSink sink;
    Random random(1);
    TextCodec codec(sink, random);
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        // The last argument changes with the file, so the bases are not all filled from the same
        // value.
        fillSampleBase(*store, questions, 7u + quint32(i));
        BaseFields fields;
        fields.BaseName =
            ui::joinPath(folder, u"base%1.qb%2"_s.arg(i, 3, 10, QLatin1Char('0')).arg(i % 7));
        BaseFile file(*store, fields, codec, sink);
        if (const auto failure = file.WriteBase())
            fail(u"writing a sample base: "_s + failure->text());
        paths << fields.BaseName;
    }
    return paths;
}

// One selection change that selects the first `n` files of the tool's list.
void selectFirst(ui::Form6& tool, int n)
{
    QListWidget* list = tool.lists()->File1;
    // A single select() call over the whole range gives one selection change, where adding files
    // one by one would give n. The range ends at row n - 1, so n must be at least 1 and no more
    // than the list holds. Selecting what is already selected changes nothing, so callers clear
    // the selection between passes.
    list->selectionModel()->select(
        QItemSelection(list->model()->index(0, 0), list->model()->index(n - 1, 0)),
        QItemSelectionModel::ClearAndSelect);
}

} // namespace

int main(int argc, char** argv)
{
    // Has to precede QApplication, which chooses its platform while being constructed.
    preferOffscreen();
    QApplication app(argc, argv);
    const int reps = repsArgument(9);
    const bool passOnly = QCoreApplication::arguments().contains(u"--pass-only"_s);

    QTemporaryDir dir;
    if (!dir.isValid())
        fail(u"no temporary folder"_s);
    const QString smallFolder = QDir::toNativeSeparators(dir.filePath(u"small"_s));
    const QString fullFolder = QDir::toNativeSeparators(dir.filePath(u"full"_s));
    const QStringList small = writeBases(smallFolder, SmallBases, SmallQuestions);

    QStringList messages;
    // Nobody is there to close a message box, so each message is answered at once and its text
    // kept for the check before the final report.
    ui::setMessageHandler([&](const ui::MessageRequest& r) {
        messages += r.text;
        return ui::Answer::Ok;
    });

    SettingsStore settings(dir.filePath(u"settings.ini"_s));
    keys::write(settings, keys::SavePath, u"1"_s);
    ui::SystemClock clock;
    auto store = std::make_unique<QuestionStore>();
    ui::Form1 window(*store, settings, clock);
    // A tick during a pass would add its work to the measured time.
    window.Timer1->stop();
    window.startUp();
    window.show();
    // Lets the window finish its first painting before anything is timed.
    QCoreApplication::processEvents();

    // 200 small bases: the whole pass against 200 bare LoadBase calls.
    keys::write(settings, keys::Path, smallFolder);
    std::vector<double> bare, pass;
    int paintsSeen = 0;
    {
        ui::Form6 tool(window);
        tool.show();
        QCoreApplication::processEvents();
        int paints = 0;
        // Watches one label for paint events. Returning false passes each event on, so the label
        // still paints itself and the pass does its normal work.
        struct PaintCounter : QObject
        {
            int* paints;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint)
                    ++*paints;
                return false;
            }
        } counter;
        // The pointer has no initial value, so it must be set before the filter is installed.
        counter.paints = &paints;
        tool.Label2(2)->installEventFilter(&counter);

        for (const QString& path : small) { // warm-up: page cache, allocator
            window.BaseName = path;
            window.LoadBase();
        }
        for (int r = 0; r < reps; ++r) {
            // The loads and the pass take turns within a run, so a machine that slows down or
            // speeds up affects both medians alike.
            if (!passOnly)
                bare.push_back(elapsedMs([&] {
                    for (const QString& path : small) {
                        window.BaseName = path;
                        window.LoadBase();
                    }
                }));
            // Without this the files would still be selected from the run before, and selecting
            // them again would start no pass.
            tool.lists()->File1->clearSelection();
            // What the loads and the emptied selection left to paint is the event
            // loop's before the next click, not the pass's.
            QCoreApplication::processEvents();
            // Reset after the pending events are handled, so only paints made during the pass
            // count.
            paints = 0;
            pass.push_back(elapsedMs([&] { selectFirst(tool, SmallBases); }));
            // 200 files of 500 questions must give 100000. This also shows that the pass had
            // finished when selectFirst returned, so the time covers all of it.
            if (tool.selCount() != SmallBases || tool.questTotal() != SmallBases * SmallQuestions)
                fail(u"the pass counted "_s + QString::number(tool.questTotal()) + u" in "_s +
                     QString::number(tool.selCount()) + u" files"_s);
            // Shown as the pass goes (once a frame at the least), not only at its end.
            if (paints < 3)
                fail(u"the labels were painted "_s + QString::number(paints) + u" times"_s);
            paintsSeen = std::max(paintsSeen, paints);
        }
        // Taken off before the tool closes, while both the label and the counter still exist.
        tool.Label2(2)->removeEventFilter(&counter);
        tool.close();
    }
    // Returns before the full bases are written. In this mode `bare` is empty, so the ratios
    // further down could not be computed.
    if (passOnly) {
        std::printf("bench_count: pass over %d files, median %.1f ms, the labels painted up to %d "
                    "times\n",
                    SmallBases, median(pass), paintsSeen);
        return 0;
    }

    // 10 full bases: the pass and its peak memory, against a pass over one.
    const QStringList full = writeBases(fullFolder, FullBases, MaxQuest);
    keys::write(settings, keys::Path, fullFolder);
    std::vector<double> fullPass;
    qint64 peakOne = 0, peakAll = 0, before = 0;
    {
        ui::Form6 tool(window);
        tool.show();
        QCoreApplication::processEvents();
        // Brings in the tool's first-use allocations before memory is measured.
        selectFirst(tool, 1); // warm-up
        for (int r = 0; r < reps; ++r) {
            tool.lists()->File1->clearSelection();
            // The peak only rises until it is reset, so each pass needs its own reset or it would
            // report the highest value of an earlier one.
            resetPeak();
            // Read straight after the reset, so it gives the memory in use before a pass starts.
            // The largest value of all runs is kept, as for the two peaks below.
            before = std::max(before, procStatus("VmHWM"));
            // Run for its memory alone; the time is taken only for the pass over all ten.
            selectFirst(tool, 1);
            peakOne = std::max(peakOne, procStatus("VmHWM"));
            tool.lists()->File1->clearSelection();
            resetPeak();
            fullPass.push_back(elapsedMs([&] { selectFirst(tool, FullBases); }));
            peakAll = std::max(peakAll, procStatus("VmHWM"));
            // Ten bases of MaxQuest questions, 300000 in all.
            if (tool.questTotal() != FullBases * MaxQuest)
                fail(u"the full pass counted "_s + QString::number(tool.questTotal()));
        }
        tool.close();
    }
    if (!messages.isEmpty())
        fail(u"unexpected message: "_s + messages.first());

    const double mBare = median(bare), mPass = median(pass);
    // The fastest runs are the least disturbed by other work on the machine, so their ratio is
    // printed beside that of the medians.
    const double bestBare = *std::min_element(bare.begin(), bare.end());
    const double bestPass = *std::min_element(pass.begin(), pass.end());
    std::printf("bench_count: %d runs each, medians\n", reps);
    std::printf("  %d x LoadBase (%d questions)     %8.1f ms\n", SmallBases, SmallQuestions, mBare);
    std::printf(
        "  count pass over the %d files    %8.1f ms   %.2fx the loads (target <= %.1fx)%s\n",
        SmallBases, mPass, mPass / mBare, PassTarget,
        mPass / mBare <= PassTarget ? "" : "  MISSED");
    std::printf("  best runs: loads %.1f ms, pass %.1f ms, %.2fx; the labels painted up to %d "
                "times a pass\n",
                bestBare, bestPass, bestPass / bestBare, paintsSeen);
    std::printf("  count pass over %d full bases    %8.1f ms   (%.1f ms a base)\n", FullBases,
                median(fullPass), median(fullPass) / FullBases);
    // Divides by 1024 * 1024, so 5242880 bytes print as 5.0 MB.
    const auto mb = [](qint64 bytes) { return double(bytes) / 1048576.0; };
    // The signed difference is what nine more bases add to the peak. Near zero means bases are not
    // kept once counted; growth with the selection would show as several times the file size
    // printed beside it.
    std::printf("  peak resident: before %.1f MB, pass over 1 full base %.1f MB, over %d %.1f MB "
                "(%+.2f MB; one base file is %.1f MB)\n",
                mb(before), mb(peakOne), FullBases, mb(peakAll), mb(peakAll - peakOne),
                mb(QFileInfo(full.first()).size()));
    return 0;
}
