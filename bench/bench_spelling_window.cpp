// The check window on a full base with a typo in every 40th question: the time
// to its first shown list with spelling against the same window without
// dictionaries (ratios in this run), on the first opening (the dictionaries
// load) and with them loaded; a check again after a change, when the speller
// knows the base's words; and how long the suggestions take to fill in.
// Run: bench_spelling_window [--reps N] (offscreen unless QT_QPA_PLATFORM says
// otherwise; best from an optimised build).

#include "SpellingBench.h"
#include "WindowBench.h"

#include "spell/Speller.h"
#include "ui/side/BaseWatch.h"
#include "ui/side/CheckWindow.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::bench;

namespace {

// A check after an edit, with spelling / without: the speller knows the words.
constexpr double AgainTarget = 1.5;

// Made, shown and painted once: what the user waits for.
double openMs(ui::Form1& window, spell::Speller& speller,
              std::unique_ptr<ui::CheckWindow>* keep = nullptr)
{
    std::unique_ptr<ui::CheckWindow> w;
    const double ms = elapsedMs([&] {
        w = std::make_unique<ui::CheckWindow>(window, &speller);
        w->show();
        QCoreApplication::processEvents();
    });
    if (keep)
        *keep = std::move(w);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    preferOffscreen();
    QApplication app(argc, argv);
    const int reps = repsArgument(5);

    WindowBench bench;
    ui::Form1& window = bench.window;
    const QString basePath = bench.dir.filePath(u"typos.qb0"_s);
    {
        auto store = std::make_unique<QuestionStore>();
        fillSampleBase(*store, MaxQuest, 20241224u);
        addTypos(*store);
        writeStore(basePath, *store, 1);
    }
    window.show();
    window.openFile(basePath);
    if (window.BaseName != basePath)
        fail(u"the base did not open"_s);

    QTemporaryDir empty;
    spell::Speller none(QStringList{empty.path()});
    std::vector<double> plain, loaded;
    double firstMs = 0;
    std::size_t findings = 0;
    std::size_t plainFindings = 0;
    for (int r = 0; r < reps; ++r) {
        plain.push_back(openMs(window, none));
        // A speller as a fresh program has it: dictionaries loaded on the
        // first opening, no word asked yet.
        spell::Speller* fresh = nullptr;
        std::unique_ptr<spell::Speller> owned;
        std::unique_ptr<ui::CheckWindow> w;
        const double withLoad = elapsedMs([&] {
            owned = std::make_unique<spell::Speller>();
            fresh = owned.get();
            openMs(window, *fresh, &w);
        });
        if (!fresh->isActive())
            fail(fresh->note());
        if (r == 0)
            firstMs = withLoad;
        w.reset();
        auto warm = std::make_unique<spell::Speller>();
        loaded.push_back(openMs(window, *warm, &w));
        findings = w->findings().size();
    }
    {
        std::unique_ptr<ui::CheckWindow> w;
        openMs(window, none, &w);
        plainFindings = w->findings().size();
    }

    // Open with spelling: a check after a change, and the fill to its end.
    spell::Speller speller;
    std::unique_ptr<ui::CheckWindow> w;
    QElapsedTimer fill;
    fill.start();
    openMs(window, speller, &w);
    while (w->fillingSuggestions())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double fillMs = double(fill.nsecsElapsed()) / 1e6;
    std::vector<double> again, againPlain;
    std::unique_ptr<ui::CheckWindow> p;
    openMs(window, none, &p);
    for (int r = 0; r < reps; ++r) {
        // One question edited, with a new word: what a check after a change meets.
        bench.store->QuestText[std::size_t(1 + r)] += u" Бегемотище"_s;
        again.push_back(elapsedMs([&] { w->runChecks(); }));
        againPlain.push_back(elapsedMs([&] { p->runChecks(); }));
    }

    const double mPlain = median(plain), mLoaded = median(loaded);
    const double mAgain = median(again), mAgainPlain = median(againPlain);
    std::printf("check window on a %d-question base with typos, medians of %d\n", MaxQuest, reps);
    std::printf("  findings: %zu with spelling, %zu without\n", findings, plainFindings);
    std::printf("  first list without spelling            %8.1f ms\n", mPlain);
    std::printf(
        "  first list, dictionaries loaded        %8.1f ms   x%.2f (every word asked once)\n",
        mLoaded, mLoaded / mPlain);
    std::printf("  first list, dictionaries loading too   %8.1f ms   x%.2f (once a run)\n", firstMs,
                firstMs / mPlain);
    std::printf("  checks again after an edit             %8.1f ms   x%.2f of %.1f ms without "
                "(target <= %.1f)%s\n",
                mAgain, mAgain / mAgainPlain, mAgainPlain, AgainTarget,
                mAgain / mAgainPlain <= AgainTarget ? "" : "  MISSED");
    std::printf("  suggestions filled in after            %8.1f ms (the list usable meanwhile)\n",
                fillMs);
    return 0;
}
