// Replace and the find options on a full base: "Заменить все" of a word held
// by about a tenth of the questions (and of the one nearest 30%), with its
// undo record, and its undo,
// against one ReloadCombo, each with the find list's refresh after it and as
// the change alone; find per typed character with "Слово целиком" and
// with several words, against a plain case-insensitive contains scan.
// Run: bench_replace [--reps N] (offscreen unless QT_QPA_PLATFORM says
// otherwise; best from an optimised build).

#include "WindowBench.h"

#include "check/BaseCheck.h"
#include "check/FoldedQuestions.h"
#include "check/TextSearch.h"
#include "ui/main/Form1.h"
#include "ui/side/BaseWatch.h"
#include "ui/side/FindWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QUndoStack>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::bench;

namespace {

constexpr int Questions = 30000;
constexpr double ReplaceTarget = 2.0; // Заменить все (and its undo) / ReloadCombo
constexpr double FindTarget = 0.5;    // per typed character / one contains scan

// The word of four letters or more held by the number of questions nearest
// `share` of them, and that number.
std::pair<QString, int> wordHeldBy(const QuestionStore& store, double share)
{
    QHash<QString, int> held;
    for (int n = 1; n <= MaxQuest; ++n) {
        if (!store.isReady(n))
            continue;
        QSet<QString> words;
        for (int f = 0; f < 5; ++f) {
            for (const QString& w : check::foldText(store.field(n, f)).split(u' ')) {
                if (w.size() >= 4 &&
                    std::all_of(w.begin(), w.end(), [](QChar c) { return c.isLetter(); }))
                    words.insert(w);
            }
        }
        for (const QString& w : words)
            ++held[w];
    }
    const double wanted = share * store.count();
    QString best;
    for (auto it = held.begin(); it != held.end(); ++it) {
        if (best.isEmpty() || std::abs(it.value() - wanted) < std::abs(held[best] - wanted))
            best = it.key();
    }
    return {best, held.value(best)};
}

const char* verdict(double ratio, double target)
{
    return ratio <= target ? "" : "  MISSED";
}

} // namespace

int main(int argc, char** argv)
{
    preferOffscreen();
    QApplication app(argc, argv);
    const int reps = repsArgument(7);

    WindowBench bench;
    ui::Form1& window = bench.window;
    QuestionStore& store = *bench.store;
    bench.openSample(u"bench.qb3"_s, Questions, 20250101u);
    const auto [word, holders] = wordHeldBy(store, 0.1);
    const auto [common, commonHolders] = wordHeldBy(store, 0.3);

    std::vector<double> list;
    for (int r = 0; r < reps; ++r) {
        list.push_back(elapsedMs([&] { window.ReloadCombo(); }));
        QCoreApplication::processEvents();
    }
    const double mList = median(list);

    // Заменить все and its undo, each through the find list's refresh, as
    // whole words and as letters inside words.
    window.mnuEditReplace_Click();
    ui::FindWindow* find = window.findWindow();
    find->txtReplace->setText(u"Заменено"_s);
    struct Shape
    {
        const char* name = "";
        QString word;
        bool wholeWord = false;
        std::vector<double> replace, undo, store, undoOnly;
        int found = 0;
    };
    std::vector<Shape> shapes(3);
    shapes[0].name = "whole word";
    shapes[0].word = word;
    shapes[0].wholeWord = true;
    shapes[1].name = "letters";
    shapes[1].word = word;
    shapes[2].name = "common word";
    shapes[2].word = common;
    shapes[2].wholeWord = true;
    for (Shape& shape : shapes) {
        find->txtFind->setText(shape.word);
        find->chkWholeWord->setChecked(shape.wholeWord);
        QCoreApplication::processEvents();
        shape.found = int(find->found().size());
        for (int r = 0; r < reps; ++r) {
            // Another replacement each time, so that nothing folded for the
            // last one is taken back; the user looks at the list before
            // clicking: what the window prepares meanwhile is ready.
            find->txtReplace->setText(u"Заменено"_s + QString::number(r % 10));
            while (find->preparing())
                QCoreApplication::processEvents();
            const int steps = window.undoStack().index();
            shape.replace.push_back(elapsedMs([&] {
                find->cmdReplaceAll->click();
                QCoreApplication::processEvents();
            }));
            if (!find->tookPrepared())
                fail(u"Заменить все did not take what was prepared"_s);
            if (window.undoStack().index() != steps + 1 || !find->found().empty())
                fail(u"Заменить все left matches or made no step: "_s +
                     QString::number(find->found().size()) + u" found, "_s +
                     QString::number(window.undoStack().index() - steps) + u" steps; "_s +
                     bench.messages.join(u" / "_s));
            shape.undo.push_back(elapsedMs([&] {
                window.mnuEditUndo_Click();
                QCoreApplication::processEvents();
            }));
            if (int(find->found().size()) != shape.found)
                fail(u"the undo did not bring the matches back"_s);

            // The change alone: the store and its undo record, then the undo
            // without the find list's refresh after either.
            check::TextSearch rule;
            check::SearchOptions o;
            o.wholeWord = shape.wholeWord;
            o.anyOrder = false;
            rule.setNeedle(shape.word, o);
            const check::FoldedQuestions& folded = window.baseWatch().folded();
            rule.search(folded, window.baseWatch().generation());
            std::vector<check::Replacement> replacements;
            for (int n : rule.found())
                replacements.push_back(rule.replaced(folded, n, u"Заменено"_s));
            shape.store.push_back(
                elapsedMs([&] { window.storeReplacements(replacements, u"замена"_s); }));
            QCoreApplication::processEvents();
            shape.undoOnly.push_back(elapsedMs([&] { window.mnuEditUndo_Click(); }));
            QCoreApplication::processEvents();
        }
    }

    // Find per typed character, with whole words and with several words.
    window.mnuEditFind_Click();
    const QStringList several{word + u" и"_s, u"озеро река"_s, u"был в"_s, u"Петербурга картина"_s};
    const QStringList whole{word, u"озеро"_s, u"1599"_s, u"Менделеева"_s};
    struct Typing
    {
        const char* name;
        bool wholeWord;
        QStringList texts;
        std::vector<double> typed, scanned;
    };
    std::vector<Typing> typings{{"whole word", true, whole, {}, {}},
                                {"several words", false, several, {}, {}}};
    for (Typing& t : typings) {
        find->chkWholeWord->setChecked(t.wholeWord);
        for (int r = 0; r < reps; ++r) {
            for (const QString& text : t.texts) {
                find->txtFind->clear();
                QCoreApplication::processEvents();
                for (qsizetype i = 0; i < text.size(); ++i) {
                    t.typed.push_back(typeMs(find->txtFind, text[i]));
                    int hits = 0;
                    t.scanned.push_back(scanMs(store, text.left(i + 1), hits));
                }
            }
        }
    }
    if (!bench.messages.isEmpty())
        fail(u"unexpected message: "_s + bench.messages.first());

    std::printf("bench_replace: %d questions, %d runs, medians; the word \"%s\" in %d of them, "
                "\"%s\" in %d\n",
                Questions, reps, word.toUtf8().constData(), holders, common.toUtf8().constData(),
                commonHolders);
    std::printf("  ReloadCombo                            %8.3f ms\n", mList);
    for (const Shape& s : shapes) {
        const double mReplace = median(s.replace), mUndo = median(s.undo);
        std::printf("  Заменить все, %-13s (%5d)      %8.3f ms   x%.2f ReloadCombo (target <= "
                    "x%.1f)%s\n",
                    s.name, s.found, mReplace, mReplace / mList, ReplaceTarget,
                    verdict(mReplace / mList, ReplaceTarget));
        std::printf("    its undo                             %8.3f ms   x%.2f ReloadCombo (target "
                    "<= x%.1f)%s\n",
                    mUndo, mUndo / mList, ReplaceTarget, verdict(mUndo / mList, ReplaceTarget));
        const double mStore = median(s.store), mUndoOnly = median(s.undoOnly);
        std::printf("    the change alone: store and undo record %6.3f ms   x%.2f ReloadCombo\n",
                    mStore, mStore / mList);
        std::printf("    the undo alone                       %8.3f ms   x%.2f ReloadCombo\n",
                    mUndoOnly, mUndoOnly / mList);
    }
    for (const Typing& t : typings) {
        const double mTyped = median(t.typed), mScan = median(t.scanned);
        std::printf("  find per typed character, %-13s %8.3f ms   x%.3f contains scan %.3f ms "
                    "(target <= x%.1f)%s\n",
                    t.name, mTyped, mTyped / mScan, mScan, FindTarget,
                    verdict(mTyped / mScan, FindTarget));
    }
    return 0;
}
