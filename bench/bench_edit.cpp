// Working in a full base: the find window per typed character against a plain
// case-insensitive QString::contains scan of all its texts, the question
// dialog's repeat label per typed character (with 200 other bases in the
// folder) against one LoadBase, and the check window against `qbtool check` of
// the same file.
// Run: bench_edit [--reps N] (offscreen unless QT_QPA_PLATFORM says otherwise;
// best from an optimised build).

#include "WindowBench.h"

#include "check/BaseCheck.h"
#include "check/Collection.h"
#include "check/FoldedQuestions.h"
#include "ui/dialogs/Form3.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/side/BaseWatch.h"
#include "ui/side/CheckWindow.h"
#include "ui/side/FindWindow.h"

#include "ui/main/Clock.h"
#include "ui/main/Form1.h"

#include "settings/SettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::bench;

namespace {

constexpr int Questions = 30000;
constexpr int OtherBases = 199;       // of 500 questions, beside a copy of the base
constexpr double FindTarget = 0.5;    // per typed character / one contains scan
constexpr double RepeatTarget = 0.01; // per typed character / LoadBase
constexpr double CheckTarget = 1.0;   // check window / qbtool check

// Words as users look for them: a name, a rare word, a common one, a number.
const QStringList Words{u"Менделеева"_s, u"мореплаватель"_s, u"жёлудь"_s,
                        u"озеро"_s,      u"1599"_s,          u"Петербурга картина"_s};

// The same scan over the folder's other bases, as they were read.
double scanOthersMs(const check::Collection& collection, const QString& needle, int& hits)
{
    return elapsedMs([&] {
        hits = 0;
        for (const auto& base : collection.bases()) {
            for (const auto& q : base->questions) {
                bool found = false;
                for (const QString& text : q.raw)
                    found = text.contains(needle, Qt::CaseInsensitive) || found;
                hits += found;
            }
        }
    });
}

double checkToolMs(const QString& path)
{
    return toolMs(QStringLiteral(QBTOOL_PATH), {u"check"_s, path}, 120000);
}

} // namespace

int main(int argc, char** argv)
{
    preferOffscreen();
    QApplication app(argc, argv);
    const int reps = repsArgument(5);

    WindowBench bench;
    ui::Form1& window = bench.window;
    QuestionStore* store = bench.store.get();
    // The base among 200 others of its folder, one of them a copy of it: the
    // repeat label looks into all of them.
    const QDir folder(bench.dir.filePath(u"bases"_s));
    if (!QDir().mkpath(folder.path()))
        fail(u"no folder for the bases"_s);
    const QString basePath = folder.filePath(u"bench.qb2"_s);
    writeSample(basePath, Questions, 20241224u);
    if (!QFile::copy(basePath, folder.filePath(u"copy.qb3"_s)))
        fail(u"no copy of the base"_s);
    for (int i = 0; i < OtherBases; ++i)
        writeSample(folder.filePath(u"other%1.qb%2"_s.arg(i).arg(i % 7)), 500, quint32(i + 1));
    window.show();
    window.openFile(basePath);
    if (window.BaseName != basePath)
        fail(u"the sample base did not open"_s);
    const check::Collection& collection = window.baseWatch().collection();
    while (!collection.settled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (int(collection.bases().size()) != OtherBases + 1)
        fail(u"the folder's other bases were not read"_s);

    std::vector<double> load;
    for (int r = 0; r < reps; ++r) {
        load.push_back(elapsedMs([&] {
            window.BaseName = basePath;
            window.LoadBase();
        }));
    }
    window.openFile(basePath);
    const double mLoad = median(load);

    // Find: every prefix of every word, typed; the scan over the same prefixes.
    window.mnuEditFind_Click();
    ui::FindWindow* find = window.findWindow();
    std::vector<double> typed, scanned;
    for (int r = 0; r < reps; ++r) {
        for (const QString& word : Words) {
            find->txtFind->clear();
            QCoreApplication::processEvents();
            for (qsizetype i = 0; i < word.size(); ++i) {
                typed.push_back(typeMs(find->txtFind, word[i]));
                int hits = 0;
                scanned.push_back(scanMs(*store, word.left(i + 1), hits));
            }
        }
    }
    const double mTyped = median(typed), mScan = median(scanned);

    // Find in every base of the folder: the same keys, against the scan of the
    // open base and of the others.
    find->chkAllBases->setChecked(true);
    std::vector<double> typedAll, scannedAll;
    for (int r = 0; r < reps; ++r) {
        for (const QString& word : Words) {
            find->txtFind->clear();
            QCoreApplication::processEvents();
            for (qsizetype i = 0; i < word.size(); ++i) {
                typedAll.push_back(typeMs(find->txtFind, word[i]));
                int hits = 0, others = 0;
                const double own = scanMs(*store, word.left(i + 1), hits);
                scannedAll.push_back(own + scanOthersMs(collection, word.left(i + 1), others));
            }
        }
    }
    find->chkAllBases->setChecked(false);
    const double mTypedAll = median(typedAll), mScanAll = median(scannedAll);

    // The repeat label: a question of the base typed again into a new one.
    window.NumSelQuest = qint16(store->lowestFree());
    window.TitleText = u"Добавление вопроса №"_s + QString::number(window.NumSelQuest);
    std::vector<double> labelled;
    QString label;
    for (int r = 0; r < reps; ++r) {
        ui::Form3 dialog(window);
        dialog.show();
        QCoreApplication::processEvents();
        for (const QChar c : store->QuestText[std::size_t(1 + r)])
            labelled.push_back(typeMs(dialog.Text1(0), c));
        label = dialog.lblRepeat->text();
        dialog.Command2->click();
    }
    if (!label.startsWith(u"Такой вопрос уже есть: №"_s) || !label.contains(u"в базе copy.qb3 №"_s))
        fail(u"the repeat label says \""_s + label + u'"');
    const double mLabel = median(labelled);
    // The label's own part of a key: the text folded and looked up.
    std::vector<double> looked;
    const check::FoldedQuestions& folded = window.baseWatch().folded();
    for (int r = 0; r < reps; ++r) {
        const QString& text = store->QuestText[std::size_t(1 + r)];
        for (qsizetype i = 1; i <= text.size(); ++i) {
            const QString typedSoFar = text.left(i);
            looked.push_back(elapsedMs([&] {
                const QString key = check::foldText(typedSoFar);
                if (folded.numbersOf(key).size() + collection.repeatsOf(key).size() > MaxQuest)
                    fail(u"more repeats than questions"_s);
            }));
        }
    }
    const double mLooked = median(looked);

    // The check window on the base, against the tool loading and checking it.
    window.mnuEditCheck_Click();
    std::vector<double> checked, tool;
    checkToolMs(basePath); // warm-up
    for (int r = 0; r < reps; ++r) {
        checked.push_back(elapsedMs([&] {
            window.checkWindow()->runChecks();
            QCoreApplication::processEvents();
        }));
        tool.push_back(checkToolMs(basePath));
    }
    const double mChecked = median(checked), mTool = median(tool);
    if (!bench.messages.isEmpty())
        fail(u"unexpected message: "_s + bench.messages.first());

    std::printf("bench_edit: %d questions, %d runs, medians\n", Questions, reps);
    std::printf("  LoadBase                               %8.2f ms\n", mLoad);
    std::printf("  find, per typed character              %8.3f ms\n", mTyped);
    std::printf("  contains scan, case-insensitive        %8.3f ms   find x%.3f (target <= "
                "x%.1f)%s\n",
                mScan, mTyped / mScan, FindTarget, mTyped / mScan <= FindTarget ? "" : "  MISSED");
    std::printf("  find in all bases of the folder         %8.3f ms\n", mTypedAll);
    std::printf("  contains scan of all their texts       %8.3f ms   find x%.3f (target <= "
                "x%.1f)%s\n",
                mScanAll, mTypedAll / mScanAll, FindTarget,
                mTypedAll / mScanAll <= FindTarget ? "" : "  MISSED");
    std::printf("  repeat label, per typed character      %8.3f ms   %.2f%% of LoadBase (target "
                "< %.0f%%: %s)\n",
                mLabel, 100 * mLabel / mLoad, 100 * RepeatTarget,
                mLabel / mLoad < RepeatTarget ? "ok" : "MISSED");
    std::printf("    of it the label's fold and look-up   %8.4f ms   %.3f%% of LoadBase\n", mLooked,
                100 * mLooked / mLoad);
    std::printf("  check window                           %8.2f ms\n", mChecked);
    std::printf("  qbtool check of the file               %8.2f ms   window x%.2f (target <= "
                "x%.1f)%s\n",
                mTool, mChecked / mTool, CheckTarget,
                mChecked / mTool <= CheckTarget ? "" : "  MISSED");
    return 0;
}
