// Typing in the question dialog with and without spelling: a keystroke's
// handling (the key, the highlighter, layout and paint) at the end of a
// 400-character question, as a ratio of the two. Runs offscreen unless
// QT_QPA_PLATFORM says otherwise.
// Run: bench_spelling_typing [--reps N]

#include "BenchSupport.h"

#include "settings/SettingsStore.h"
#include "ui/dialogs/Form3.h"
#include "ui/side/BaseWatch.h"
#include "ui/side/SideHost.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace qb;

namespace {

// The question starts with a few typos, so the highlighter has words to mark.
const QString Question =
    u"Какой русский писатель, автор романов «Война и мир» и «Анна Каренина», в 1910 году "
    u"ушёл из дома в Ясной Паляне и умер на станции Астапово, а до этого много лет "
    u"переписывался с Махатмой Ганди о ненасилии, вегетарианстве и кто-то ещё утверждал, "
    u"что его педагогические опыты с крестьянскими детьми оказали влеяние на "
    u"северо-западные губернии и на всю школьную систему России XIX и начала XX века, а также всего мира?"_s;

// 47 characters, so one run times 94 keys. The leading space sets the words apart from the
// question's last mark, and the final word is misspelt, so the highlighter meets unfinished words
// as well as a wrong one.
const QString Typed = u" Назовите его полное имя и отчество, пажалуйста"_s;

// The least a dialog needs around it: store, settings, watch and owner widget are real objects,
// while the commands do nothing and the queries answer with empty values, so their work adds
// nothing to a keystroke's time.
class Host : public ui::SideHost
{
public:
    explicit Host(const QString& ini) : m_settings(ini) {}
    QuestionStore& store() override { return m_store; }
    SettingsStore& settings() override { return m_settings; }
    void LoadBase() override {}
    bool loadFailed() const override { return false; }
    void BaseInfo() override {}
    void DelInfo() override {}
    void ReloadCombo() override {}
    void AddFile() override {}
    void TestSave() override {}
    void hideRecentFiles() override {}
    QWidget* ownerWindow() override { return &m_owner; }
    void chooseQuestion(int) override {}
    int shownQuestion() const override { return 0; }
    ui::BaseWatch& baseWatch() override { return m_watch; }
    void selectShownText(int, qsizetype, qsizetype) override {}
    bool storeReplacements(const std::vector<check::Replacement>&, const QString&) override
    {
        return false;
    }
    void runCommand(ui::HostCommand) override {}
    QList<QKeySequence> commandKeys(ui::HostCommand) const override { return {}; }
    QList<QRect> questionAreas() const override { return {}; }
    void report(const Failure&) override {}

private:
    // Declared before m_watch, which is built from it: members are made in this order and
    // destroyed in reverse, so the store outlives the watch.
    QuestionStore m_store;
    SettingsStore m_settings;
    ui::BaseWatch m_watch{m_store};
    // A widget, so a Host can only be made once the QApplication exists.
    QWidget m_owner;
};

// Both events are sent directly, so the box has handled them when sendEvent returns. A code of 0
// is enough for a letter, since the edit inserts the event's text.
void key(QWidget* box, int code, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QApplication::sendEvent(box, &release);
    QApplication::processEvents(); // layout and paint of the change
}

// The median keystroke in ms: the typed words one key at a time, then as many
// backspaces.
double keystrokeMs(ui::Form3& dialog)
{
    QPlainTextEdit* box = dialog.Text1(0);
    // Resets the box outside the timed part, so a run starts from the same text whatever the one
    // before it left.
    box->setPlainText(Question);
    box->moveCursor(QTextCursor::End);
    std::vector<double> times;
    for (const QChar c : Typed)
        times.push_back(bench::elapsedMs([&] { key(box, 0, QString(c)); }));
    // One backspace for each typed character, which holds because none of them needs a surrogate
    // pair.
    for (qsizetype i = 0; i < Typed.size(); ++i)
        times.push_back(bench::elapsedMs([&] { key(box, Qt::Key_Backspace, QString()); }));
    if (box->toPlainText() != Question)
        bench::fail(u"the typing did not arrive in the box"_s);
    return bench::median(times);
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    bench::preferOffscreen();
    QApplication app(argc, argv);
    const int reps = bench::repsArgument(9);
    QTemporaryDir dir;
    Host host(dir.filePath(u"settings.ini"_s));
    host.NumSelQuest = 1;
    host.TitleText = u"Добавление вопроса"_s;

    ui::Form3 with(host);
    ui::Form3 without(host);
    // Detached from its document, a highlighter no longer hears of changes. The dialogs are
    // otherwise built alike, so the ratio shows what the highlighting costs.
    for (QSyntaxHighlighter* h : without.findChildren<QSyntaxHighlighter*>())
        h->setDocument(nullptr);
    // With no highlighter the two dialogs would be alike and a ratio near 1 would say nothing, so
    // the run stops.
    if (with.findChildren<QSyntaxHighlighter*>().isEmpty())
        bench::fail(
            u"no highlighter in the dialog: are hunspell-ru and hunspell-en-us installed?"_s);
    // A hidden widget is not painted, and painting is part of the time measured.
    for (ui::Form3* d : {&with, &without}) {
        d->show();
        d->Text1(0)->setFocus();
    }

    std::vector<double> on;
    std::vector<double> off;
    keystrokeMs(with); // warm-up: the dictionaries' first answers, glyph caches
    keystrokeMs(without);
    // The two take turns, so a slow spell of the machine falls on both medians and not on one.
    for (int r = 0; r < reps; ++r) {
        on.push_back(keystrokeMs(with));
        off.push_back(keystrokeMs(without));
    }
    const double withMs = bench::median(on);
    const double withoutMs = bench::median(off);
    std::printf("a keystroke at the end of a %lld-character question, median of %d runs\n",
                (long long)Question.size(), reps);
    std::printf("  without spelling %.3f ms, with %.3f ms: x%.2f (goal at most 1.5)\n", withoutMs,
                withMs, withMs / withoutMs);
    return 0;
}
