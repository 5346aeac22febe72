// The browse dialog: a preview of a full base against the loader alone, moving
// through a folder of bases with the arrow keys, entering a folder of many files
// against a bare listing, and "Выход" putting a full base back.
// Run: bench_browse [--reps N] (offscreen unless QT_QPA_PLATFORM says otherwise;
// best from an optimised build).

#include "BenchSupport.h"

#include "base/BaseFile.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "tools/SampleBase.h"
#include "ui/dialogs/FolderBrowser.h"
#include "ui/dialogs/Form2.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/main/Clock.h"
#include "ui/main/Form1.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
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

// A ratio over its limit adds MISSED to the report and nothing more; main still returns 0.
constexpr double PreviewTarget = 1.3; // preview / LoadBase, 30000 questions
constexpr double ArrowTargetMs = 5.0; // median preview while arrowing, 500 questions
constexpr double ListingTarget = 3.0; // entering a folder / QDir::entryList

// Makes the named file current in the dialog's list, which is what starts its preview, so timing
// this call times the preview. Naming the file that is already current changes nothing in the list
// and would time no work, so callers must move to a different one.
void select(ui::Form2& d, const QString& name)
{
    const auto found = d.File1->findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        fail(u"not listed: "_s + name);
    d.File1->setCurrentItem(found.first());
}

// sendEvent delivers straight to the widget and returns when the handlers are done, so the time
// around this call includes whatever the row change sets off. The release follows the press, as
// with a real key.
void pressDown(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, whose constructor picks the platform plugin.
    preferOffscreen();
    QApplication app(argc, argv);
    int reps = 7;
    const QStringList args = QCoreApplication::arguments();
    const qsizetype at = args.indexOf(u"--reps"_s);
    // toInt gives 0 for text that is not a number, so `--reps x` runs once rather than leaving the
    // medians without samples. A trailing `--reps` with no value keeps 7.
    if (at >= 0 && at + 1 < args.size())
        reps = std::max(1, args[at + 1].toInt());

    QTemporaryDir dir;
    if (!dir.isValid())
        fail(u"no temporary folder"_s);
    const QString full = dir.filePath(u"full"_s), many = dir.filePath(u"many"_s),
                  files = dir.filePath(u"files"_s), empty = dir.filePath(u"empty"_s);
    for (const QString& f : {full, many, files, empty})
        QDir().mkpath(f);
    writeSample(full + u"/a.qb1"_s, MaxQuest, 1);
    writeSample(full + u"/b.qb1"_s, MaxQuest, 2);
    writeSample(dir.filePath(u"edited.qb3"_s), MaxQuest, 3);
    // Names run from base000.qb0 to base199.qb3 (199 % 7 = 3). The zero padding makes name order
    // the same as number order.
    for (int i = 0; i < 200; ++i)
        writeSample(many + QStringLiteral("/base%1.qb%2").arg(i, 3, 10, QChar(u'0')).arg(i % 7),
                    500, quint32(10 + i));
    // These files stay empty because part 3 only lists the folder. The extension cycles through
    // qb0 to qb6, so every file matches one of the masks.
    for (int i = 0; i < 2000; ++i) {
        QFile f(files + QStringLiteral("/file%1.qb%2").arg(i, 4, 10, QChar(u'0')).arg(i % 7));
        if (!f.open(QIODevice::WriteOnly))
            fail(u"cannot write "_s + f.fileName());
    }

    QStringList messages;
    // Answers at once, since a real message box would wait for a user. The texts are kept, and a
    // single one fails the run before the report.
    ui::setMessageHandler([&](const ui::MessageRequest& r) {
        messages += r.text;
        return ui::Answer::Ok;
    });
    SettingsStore settings(dir.filePath(u"settings.ini"_s));
    keys::write(settings, keys::SavePath, u"1"_s);
    ui::SystemClock clock;
    auto store = std::make_unique<QuestionStore>();
    ui::Form1 window(*store, settings, clock);
    // Keeps the window's timer ticks out of the measured times.
    window.Timer1->stop();
    window.startUp();
    window.show();

    // 1. A preview of a full base against LoadBase of the same file.
    std::vector<double> load, preview;
    {
        // Set before the dialog is built, because the dialog opens on the stored folder and
        // select() fails if the file is not listed there.
        keys::write(settings, keys::Path, QDir::toNativeSeparators(full));
        window.TitleText = u"0Выберите базу данных"_s;
        ui::Form2 d(window);
        d.show();
        QCoreApplication::processEvents();
        // Also leaves b.qb1 current, so the first timed selection, a.qb1, is a real change. The
        // loop then alternates a, b, a, b and never selects the same file twice running.
        select(d, u"b.qb1"_s); // warm-up
        for (int r = 0; r < reps; ++r) {
            for (const char* name : {"a.qb1", "b.qb1"}) {
                const QString path = QDir::toNativeSeparators(full + u'/' + QLatin1String(name));
                // The loader goes first on each file, so the preview that follows finds the file
                // in the page cache just as the warmed loader does. LoadBase takes its path from
                // BaseName.
                load.push_back(elapsedMs([&] {
                    window.BaseName = path;
                    window.LoadBase();
                }));
                preview.push_back(elapsedMs([&] { select(d, QLatin1String(name)); }));
            }
        }
        if (window.store().count() != MaxQuest)
            fail(u"the preview did not load the base"_s);
        d.Command2->click();
    }

    // 2. Down the list of 200 bases of 500 questions, one preview per key.
    std::vector<double> arrow;
    {
        keys::write(settings, keys::Path, QDir::toNativeSeparators(many));
        window.TitleText = u"0Выберите базу данных"_s;
        ui::Form2 d(window);
        d.show();
        d.File1->setFocus();
        // The first row is selected untimed, so 200 files give 199 samples. This part goes down
        // the list once, whatever --reps says.
        select(d, d.File1->item(0)->text());
        for (int i = 1; i < d.File1->count(); ++i)
            arrow.push_back(elapsedMs([&] { pressDown(d.File1); }));
        // Ending on the last row shows that the presses moved the selection, and 500 questions in
        // the store show that a small base replaced the full one from part 1.
        if (d.File1->currentRow() != d.File1->count() - 1 || window.store().count() != 500)
            fail(u"the arrow keys did not reach the last base"_s);
        d.Command2->click();
    }

    // 3. Entering a folder of 2000 files with the seven masks, against the bare
    // listing: as the count tool does, and as the browse dialog does, which also
    // stores the folder as "Path" (the settings store writes through to disk).
    std::vector<double> enter, enterStoring, bare;
    {
        // Declared before the lists, so it outlives them.
        QWidget host;
        ui::FolderBrowser lists(&host);
        lists.setPattern(ui::Form2::typePattern(0));
        // The pattern is one string with semicolons between masks, while entryList wants them as a
        // list.
        const QStringList masks = ui::Form2::typePattern(0).split(u';');
        for (int r = 0; r < reps; ++r) {
            for (bool storing : {false, true}) {
                lists.RestoreFolder(settings, storing);
                // Going to the empty folder first, untimed, makes the timed call a real change of
                // folder in every run.
                lists.setFolder(empty);
                (storing ? enterStoring : enter).push_back(elapsedMs([&] {
                    lists.setFolder(files);
                }));
            }
            // A new QDir each time reads the folder again instead of reusing an earlier listing.
            bare.push_back(elapsedMs([&] {
                const QStringList names =
                    QDir(files).entryList(masks, QDir::Files | QDir::Hidden | QDir::System,
                                          QDir::Name | QDir::IgnoreCase);
                if (names.size() != 2000)
                    fail(u"listed "_s + QString::number(names.size()));
            }));
        }
        if (lists.File1->count() != 2000)
            fail(u"the file list shows "_s + QString::number(lists.File1->count()));
    }

    // 4. "Выход" after previewing a full base, with a full base being edited.
    std::vector<double> exitMs;
    {
        keys::write(settings, keys::Path, QDir::toNativeSeparators(full));
        for (int r = 0; r < reps; ++r) {
            // These five lines put the window in the state of having edited.qb3 open. The name
            // must be set before LoadBase, and ReloadCombo follows it so that the list shows the
            // loaded questions.
            window.BaseName = QDir::toNativeSeparators(dir.filePath(u"edited.qb3"_s));
            window.BaseNF = u"edited.qb3"_s;
            window.LoadBase();
            window.BaseInfo();
            window.ReloadCombo();
            window.TitleText = u"0Выберите базу данных"_s;
            ui::Form2 d(window);
            d.show();
            // The preview replaces the edited base in the store, which gives the click something
            // to restore. Only the click is timed.
            select(d, u"a.qb1"_s);
            exitMs.push_back(elapsedMs([&] { d.Command2->click(); }));
            // Both bases hold MaxQuest questions, so the counts show that store and list are full
            // again, and the file name shows which base the window is on.
            if (window.store().count() != MaxQuest || window.Combo1->count() != MaxQuest ||
                window.BaseNF != u"edited.qb3"_s)
                fail(u"\"Выход\" did not put the edited base back"_s);
        }
    }
    if (!messages.isEmpty())
        fail(u"unexpected message: "_s + messages.first());

    const double mLoad = median(load), mPreview = median(preview), mArrow = median(arrow),
                 mEnter = median(enter), mBare = median(bare), mExit = median(exitMs),
                 mStoring = median(enterStoring);
    std::printf("bench_browse: medians of %d runs (arrow keys: %zu presses)\n", reps, arrow.size());
    std::printf("  LoadBase, 30000 questions        %8.1f ms\n", mLoad);
    // For example, a 100 ms load with a 125 ms preview prints 1.25x and passes, while 135 ms
    // prints 1.35x and MISSED.
    std::printf(
        "  preview, 30000 questions         %8.1f ms   %.2fx LoadBase (target <= %.1fx)%s\n",
        mPreview, mPreview / mLoad, PreviewTarget,
        mPreview / mLoad <= PreviewTarget ? "" : "  MISSED");
    std::printf("  arrow key preview, 500 questions %8.2f ms   (target < %.0f ms)%s\n", mArrow,
                ArrowTargetMs, mArrow < ArrowTargetMs ? "" : "  MISSED");
    std::printf("  QDir::entryList, 2000 files      %8.2f ms\n", mBare);
    std::printf(
        "  entering that folder             %8.2f ms   %.2fx entryList (target <= %.0fx)%s\n",
        mEnter, mEnter / mBare, ListingTarget, mEnter / mBare <= ListingTarget ? "" : "  MISSED");
    // Printed for comparison only: the target applies to entering without the write to disk.
    std::printf("  the same, storing \"Path\"        %8.2f ms   %.2fx entryList\n", mStoring,
                mStoring / mBare);
    std::printf("  \"Выход\" back to 30000 questions  %8.1f ms   (store, panel and list)\n", mExit);
    return 0;
}
