// Opening a full base in the main window, against the loader alone, Delete all
// and its undo against refilling the list, and the editor's start-up to its
// first shown window. Run: bench_ui [--reps N]
// (offscreen unless QT_QPA_PLATFORM says otherwise; best from an optimised build).

#include "WindowBench.h"

#include "base/BaseFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "tools/SampleBase.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/main/Clock.h"
#include "ui/main/Form1.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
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

// Fills both the list and the base for the timings below; the checks after each loop compare the
// list's count with this number, so a partly loaded base cannot pass for a fast one.
constexpr int Questions = 30000;
// The targets are ratios of medians from the same run, so they hold on slow and fast machines
// alike. A missed one only adds MISSED to its line; main() still returns 0.
constexpr double CommandTarget = 1.5; // recent-file command / LoadBase
constexpr double ListTarget = 0.2;    // ReloadCombo / LoadBase
constexpr double UndoTarget = 2.0;    // undo of Delete all / ReloadCombo

// Start-up of a fresh process to its first exposed window, with an empty store.
double startUpMs(const QString& configHome)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QBEDIT_EXIT_AFTER_SHOW"_s, u"1"_s);
    // main() passes a new temporary directory for each start, so settings written by one start are
    // not there for the next.
    env.insert(u"XDG_CONFIG_HOME"_s, configHome);
    if (!env.contains(u"QT_QPA_PLATFORM"_s))
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    p.setProcessEnvironment(env);
    // Only the child's error output is passed through to the console; its standard output stays
    // captured and does not mix with the report.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The clock starts before the process is created and is read after it has ended, so the figure
    // includes process creation and shutdown.
    QElapsedTimer t;
    t.start();
    p.start(QString::fromUtf8(QBEDIT_PATH), {});
    // waitForFinished() is false for a child that could not start as well as for one still running
    // after 60 seconds. The exit status and code are checked too, or a child that quits early with
    // an error would count as a fast start.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        fail(u"qbedit did not start and quit: "_s + p.errorString());
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    preferOffscreen();
    QApplication app(argc, argv);
    const int reps = repsArgument(7);

    WindowBench bench;
    const QString basePath = bench.dir.filePath(u"bench.qb1"_s);
    writeSample(basePath, Questions, 20240601u);
    QStringList& messages = bench.messages;
    ui::Form1& window = bench.window;
    // Delete all asks first; every other box is kept and fails the run.
    const QString deleteAll = u"Вы уверены, что хотите удалить ВСЕ вопросы ?"_s;
    // The question is recognised by its exact text: if its wording changes, it is answered Ok and
    // recorded like other boxes.
    ui::setMessageHandler([&](const ui::MessageRequest& r) {
        if (r.text == deleteAll)
            return ui::Answer::Yes;
        messages += r.text;
        return ui::Answer::Ok;
    });
    // The window is set up and shown, and its pending events handled, before a clock runs, so the
    // first measured load does not pay for them.
    window.startUp();
    window.show();
    QCoreApplication::processEvents();
    window.BaseName = basePath;
    window.AddFile(); // entry 1 opens the sample

    std::vector<double> load, command, list;
    window.mnuFileFile_Click(1); // warm-up: page cache, allocator
    for (int r = 0; r < reps; ++r) {
        load.push_back(elapsedMs([&] {
            window.BaseName = basePath;
            window.LoadBase();
        }));
        // Opens the same file that LoadBase() has just read, so the ratio shows what the command
        // costs on top of the loader.
        command.push_back(elapsedMs([&] { window.mnuFileFile_Click(1); }));
        list.push_back(elapsedMs([&] { window.ReloadCombo(); }));
        // Work the calls above left to the event loop, such as painting, runs here, outside the
        // three timings, and does not spill into the next round.
        QCoreApplication::processEvents();
    }
    if (!messages.isEmpty())
        fail(u"unexpected message: "_s + messages.first());
    if (window.Combo1->count() != Questions)
        fail(u"the list shows "_s + QString::number(window.Combo1->count()) + u" questions"_s);

    std::vector<double> clear, undo, relist;
    // Each round must end as it began: Delete all empties the list and the undo fills it again, so
    // the next round once more deletes 30000 questions.
    for (int r = 0; r < reps; ++r) {
        clear.push_back(elapsedMs([&] { window.cmdDelAllQuest_Click(); }));
        if (window.Combo1->count() != 0)
            fail(u"Delete all left questions in the list"_s);
        QCoreApplication::processEvents();
        undo.push_back(elapsedMs([&] { window.mnuEditUndo_Click(); }));
        // EditBase has to be false as well as the count right: the undo leads back to the base as
        // saved, not to a changed one with the same number of questions.
        if (window.Combo1->count() != Questions || window.EditBase)
            fail(u"the undo of Delete all did not bring the saved base back"_s);
        QCoreApplication::processEvents();
        // Timed again here so that the undo is set against a refill from the same round, not
        // against the loading loop.
        relist.push_back(elapsedMs([&] { window.ReloadCombo(); }));
    }
    window.hide();

    std::vector<double> startUp;
    // A whole process is started each time, so half the repetitions do, but at least three: 7 give
    // 7 / 2 = 3, 20 give 10.
    for (int r = 0; r < std::max(3, reps / 2); ++r) {
        QTemporaryDir config;
        startUp.push_back(startUpMs(config.path()));
    }

    const double mLoad = median(load), mCommand = median(command), mList = median(list);
    const double mClear = median(clear), mUndo = median(undo), mRelist = median(relist);
    std::printf("bench_ui: %d questions, %d runs each, medians\n", Questions, reps);
    std::printf("  LoadBase                        %8.1f ms\n", mLoad);
    std::printf("  recent-file command             %8.1f ms   %.2fx LoadBase (target <= %.1fx)%s\n",
                mCommand, mCommand / mLoad, CommandTarget,
                mCommand / mLoad <= CommandTarget ? "" : "  MISSED");
    // This target is strict, unlike the other two, which accept equality. The percentage is
    // rounded for print only: 19.6 ms against 100 ms shows as 20% and still passes, as 0.196 <
    // 0.2.
    std::printf(
        "  ReloadCombo                     %8.1f ms   %.0f%% of LoadBase (target < %.0f%%)%s\n",
        mList, 100 * mList / mLoad, 100 * ListTarget, mList / mLoad < ListTarget ? "" : "  MISSED");
    std::printf("  Delete all                      %8.1f ms\n", mClear);
    std::printf(
        "  undo of Delete all              %8.1f ms   %.2fx ReloadCombo (target <= %.1fx)%s\n",
        mUndo, mUndo / mRelist, UndoTarget, mUndo / mRelist <= UndoTarget ? "" : "  MISSED");
    std::printf("  start-up to first shown window  %8.1f ms   (whole process, empty store)\n",
                median(startUp));
    return 0;
}
