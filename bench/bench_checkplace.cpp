// The check window keeping its place after a change on a full base with 5000
// findings: the list rebuilt from the new findings and the entry re-selected
// (the fixed one's follower, or the same one when another question changed),
// against one ReloadCombo of the main window in the same run; on a base whose
// findings are all empty answers and on one that is mostly repeats with their
// copies. The checks themselves are left out: they run before the list is.
// Run: bench_checkplace [--reps N] (offscreen unless QT_QPA_PLATFORM says
// otherwise; best from an optimised build).

#include "WindowBench.h"

#include "check/BaseCheck.h"
#include "ui/side/CheckWindow.h"

#include <QApplication>
#include <QListView>

#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::bench;

namespace {

constexpr std::size_t Findings = 5000;
constexpr double Target = 1.0; // of one ReloadCombo

// Every 6th question gets an empty answer; or, for `repeats`, 1000 texts three
// times over and every 15th question an empty answer.
void makeFindings(QuestionStore& store, bool repeats)
{
    for (int n = 1; n <= MaxQuest; ++n) {
        if (repeats && n <= 3000)
            store.QuestText[n] = u"Общий вопрос номер %1?"_s.arg((n - 1) % 1000);
        if (n % (repeats ? 15 : 6) == 0)
            store.QuestVersions[n][3].clear();
    }
}

std::vector<check::Finding> findingsOf(const QuestionStore& store)
{
    check::BaseChecker checker;
    checker.check(store);
    return check::withEveryCopy(checker.finish());
}

} // namespace

int main(int argc, char** argv)
{
    preferOffscreen();
    QApplication app(argc, argv);
    const int reps = repsArgument(7);

    std::printf("check window keeping its place after a change, %d questions, medians of %d\n",
                MaxQuest, reps);
    for (const bool repeats : {false, true}) {
        WindowBench bench;
        ui::Form1& window = bench.window;
        const QString path = bench.dir.filePath(u"full.qb0"_s);
        {
            auto store = std::make_unique<QuestionStore>();
            fillSampleBase(*store, MaxQuest, 20250101u);
            makeFindings(*store, repeats);
            writeStore(path, *store, 1);
        }
        window.show();
        window.openFile(path);
        if (window.BaseName != path)
            fail(u"the base did not open"_s);
        QuestionStore& store = *bench.store;
        ui::CheckWindow w(window);
        w.show();
        QCoreApplication::processEvents();
        const std::size_t count = w.findings().size();
        if (count < Findings - 100 || count > Findings + 100)
            fail(u"%1 findings, not about %2"_s.arg(count).arg(Findings));

        std::vector<double> reload, fixed, other;
        for (int r = 0; r < reps; ++r) {
            reload.push_back(elapsedMs([&] { window.ReloadCombo(); }));
            // The middle entry selected; its question fixed.
            const int row = int(w.lstFindings->model()->rowCount()) / 2;
            w.lstFindings->setCurrentIndex(w.lstFindings->model()->index(row, 0));
            const int n = w.shownFinding(row).place.number;
            const QString before = store.QuestVersions[n][3];
            store.QuestText[n] += u" (исправлен)"_s;
            store.QuestVersions[n][3] = u"Исправленный ответ"_s;
            std::vector<check::Finding> next = findingsOf(store);
            fixed.push_back(elapsedMs([&] { w.takeFindings(std::move(next)); }));
            if (w.lstFindings->currentIndex().row() != row)
                fail(u"the follower is not selected"_s);
            // Another question changed: the entry stays.
            const QString kept = w.lstFindings->currentIndex().data().toString();
            store.QuestVersions[1][2] += u'!';
            next = findingsOf(store);
            other.push_back(elapsedMs([&] { w.takeFindings(std::move(next)); }));
            if (w.lstFindings->currentIndex().data().toString() != kept)
                fail(u"the entry did not stay"_s);
            QCoreApplication::processEvents();
        }
        const double base = median(reload), mFixed = median(fixed), mOther = median(other);
        std::printf("  %s (%zu findings): ReloadCombo %.2f ms\n",
                    repeats ? "mostly repeats and copies" : "empty answers", count, base);
        for (const auto& [what, ms] : {std::pair{"the entry fixed: its follower", mFixed},
                                       std::pair{"another changed: the same entry", mOther}}) {
            std::printf("    %-34s %7.2f ms   x%.2f of ReloadCombo (target <= %.1f)%s\n", what, ms,
                        ms / base, Target, ms / base <= Target ? "" : "  MISSED");
        }
    }
    return 0;
}
