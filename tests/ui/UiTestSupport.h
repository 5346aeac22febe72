#pragma once

// Helpers shared by the window tests: an offscreen main, a recorder that answers
// every message box, an isolated settings store, a fake clock, a writer of small
// base files, typing and modal-dialog drivers and the window fixtures.

#include "TestDoubles.h"
#include "base/BaseFile.h"
#include "base/TextCodec.h"
#include "base/mdlData.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/main/Clock.h"
#include "ui/main/Dialogs.h"
#include "ui/main/Form1.h"
#include "ui/side/BaseWatch.h"
#include "ui/side/SideHost.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <array>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QAction;
class QMenu;

namespace qb::test {

// Selects the offscreen platform unless the environment names one, and a data
// folder of the run's own (recovery copies, base locks).
void prepareUiTest();

// Every request that reached the message-box seam, answered in turn from a queue.
// With the queue empty an OK box is answered Ok, a Yes/No box No and a
// Yes/No/Cancel box Cancel, a box of choices as closed without one. Installs itself on construction
// and restores the real message box on destruction.
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void answerNext(ui::Answer answer) { m_answers.push_back(answer); }
    void clear()
    {
        requests.clear();
        m_answers.clear();
    }
    QStringList texts() const;
    int count() const { return int(requests.size()); }

    QList<ui::MessageRequest> requests;
    // Runs at the moment a box would show, before it is answered (e.g. to look
    // at the window while the question is open).
    std::function<void(const ui::MessageRequest&)> onMessage;

private:
    ui::Answer answer(const ui::MessageRequest& request);
    std::deque<ui::Answer> m_answers;
};

// A settings store of its own in a temporary INI file.
class TempSettings
{
public:
    TempSettings();
    SettingsStore& store() { return *m_store; }
    QString iniPath() const { return m_path; }

    void set(const keys::Key& key, const QString& value);
    QString get(const keys::Key& key) const;
    // Entries "File1".."File5"; missing ones are left as they are.
    void setFileList(const QStringList& files);
    QStringList fileList() const; // all five, empty text for a free entry

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<SettingsStore> m_store;
};

class FakeClock : public ui::Clock
{
public:
    double now = 0;
    double secondsSinceMidnight() override { return now; }
};

struct FixtureQuestion
{
    QString text;
    std::array<QString, 4> answers; // [0] the correct one
};

// n questions with distinct Cyrillic texts: "Вопрос номер 1", "Ответ 1-0" ...
std::vector<FixtureQuestion> sampleQuestions(int n);

struct FixtureInfo
{
    QString author;
    QString compositor;
    QString description;
    QString year;
    QString site;
};

// Writes a base through the program's own writer. Returns the failure text, or
// an empty text on success. With no info the base is written without an
// information section.
QString writeBase(const QString& path, const std::vector<FixtureQuestion>& questions,
                  const FixtureInfo* info = nullptr);
// A base of sampleQuestions(questions) at `path`, with a full information record
// unless withInfo is false; returns `path` (a failure is printed as a warning).
QString writeSampleBase(const QString& path, int questions, bool withInfo = true);
// A temporary folder for a test's files; paths in native form. Test classes
// inherit it to name their files with path(), sampleBase() and bareBase().
class FixtureFolder
{
public:
    QString path(const QString& name) const;
    // writeSampleBase() of a file in this folder, with its information record.
    QString sampleBase(const QString& name, int questions) const;
    // The same without an information section.
    QString bareBase(const QString& name, int questions) const;

private:
    QTemporaryDir m_dir;
};

// A questions section whose first record decodes (all fields empty) and whose
// second record's text cannot be decoded (its byte pairs sum above 255).
QByteArray secondQuestionUndecodable();
// Writes bytes as they are (corrupt or hand-made files).
bool writeRawFile(const QString& path, const QByteArray& bytes);
// A questions section of `n` records whose fields are all empty: the cheapest
// file of n questions.
QByteArray emptyRecords(int n);

// Files the loader cannot read whole, one vocabulary for every window's tests.
enum class BrokenFile
{
    Empty,       // zero bytes
    NotABase,    // text lines that are no section
    Garbage,     // 70000 control bytes: one line longer than any record
    Fifo,        // a named pipe: opening it to read would block
    Unreadable,  // no read permission (which root ignores)
    TooMany,     // 30001 questions
    Undecodable, // the second question's text cannot be decoded
    Vanished,    // a small file the test removes after it is listed
};
// Column "broken" and one row per kind, tagged by its name.
void addBrokenFileRows(std::initializer_list<BrokenFile> kinds);
// Makes `path` a file of that kind; false when it could not.
bool writeBrokenFile(const QString& path, BrokenFile kind);
QByteArray readFileBytes(const QString& path);

// The caption every save starts with: "Выполнено: 0.0%" in the current locale.
QString saveStartCaption();
// Number of saves that ran inside `action`, told by the caption each one starts with.
int countSaves(QWidget& window, const std::function<void()>& action);

// A table of controls: columns "name" (object name), "caption", "tip" and
// "spoken" (spokenName()), one row per control, named by the control.
void addControlColumns();
void controlRow(const QString& name, const QString& caption, const QString& tip,
                const QString& spoken);
// What a control shows as its caption: a frame's title, a button's or a
// label's text, a text box's text; empty for other controls.
QString shownCaption(const QWidget* w);
// The tooltip the user sees over a control (a marquee's is its text's).
QString shownTip(const QWidget* w);
// The name a screen reader speaks for a widget: its accessible name, or what Qt
// makes of its caption or its label.
QString spokenName(QWidget* w);
// Every control of `window` (buttons, boxes, lists, text and display boxes)
// whose spoken name is missing, has no letter to speak, or is also another
// control's; "objectName: why" each. Empty when all is right.
QStringList unnamedControls(QWidget* window);

// One key event per character: text typed as the user would. QTest::keyClicks
// cannot send Cyrillic.
void typeText(QWidget* target, const QString& text);

// A double-click on a row of an item view as the mouse makes it: a click, then
// the double-click (an item view acts on a double-click only after its press).
void doubleClickRow(QAbstractItemView* view, const QModelIndex& index);

// Runs `drive` with the modal window once it is up, or with null when none came
// after some 300 looks. The timer belongs to `context`, so a dialog that never
// came does not leak into the next test.
void whenModal(QObject* context, std::function<void(QWidget*)> drive);

// whenModal() for a dialog of class D. QTest's checks cannot stop a test from
// inside the dialog, so `drive` records what went wrong in `failures` for the
// test to assert once the dialog closed; no D, or another modal window, is a
// failure too (and that window is closed so the test goes on).
template <class D, class Drive>
void whenDialog(QObject* context, QStringList& failures, Drive drive)
{
    whenModal(context, [&failures, drive](QWidget* modal) {
        if (auto* dialog = qobject_cast<D*>(modal)) {
            drive(*dialog);
            return;
        }
        failures
            << QStringLiteral("no %1 came up").arg(QLatin1String(D::staticMetaObject.className()));
        if (modal)
            modal->close();
    });
}

// A menu's captions in order, without separators.
QStringList menuTexts(const QMenu& menu);
// The menu's action of that caption, or null.
QAction* menuAction(const QMenu& menu, const QString& text);

// The display texts of a list's rows, in order.
QStringList rowTexts(const QAbstractItemView* view);
// What is wrong with a window that stays open beside its owner: not captioned
// `title`, modal, not owned by `owner`, or one of `controls` without a tooltip
// or an accessible name a screen reader can speak. Empty when all is right.
QString besideWindowFaults(const QWidget& window, const QWidget& owner, const QString& title,
                           const QList<QWidget*>& controls);

// Opens the base at `path` as the window's current base the way the open paths
// do: LoadBase, BaseInfo, ReloadCombo. The recent-files list is not touched.
void openBase(ui::Form1& window, const QString& path);

// A host for a dialog on its own, without a main window: a store and settings
// of its own, an owner window, the program's real loader, and a record of the
// procedures the dialog called ("ReloadCombo", "AddFile <BaseName>" ...) and
// the failures it reported.
class FakeHost : public ui::SideHost, public BaseHooks
{
public:
    FakeHost();
    ~FakeHost();

    QuestionStore& store() override { return *m_store; }
    SettingsStore& settings() override { return m_settings.store(); }
    TempSettings& tempSettings() { return m_settings; }
    QWidget* ownerWindow() override { return &owner; }

    void LoadBase() override;
    bool loadFailed() const override { return !m_lastLoad.whole(); }
    const LoadResult& lastLoad() const { return m_lastLoad; }
    void BaseInfo() override { calls << QStringLiteral("BaseInfo"); }
    void DelInfo() override;
    void ReloadCombo() override { calls << QStringLiteral("ReloadCombo"); }
    void AddFile() override { calls << QStringLiteral("AddFile ") + BaseName; }
    void TestSave() override { calls << QStringLiteral("TestSave"); }
    void hideRecentFiles() override { calls << QStringLiteral("hideRecentFiles"); }
    // Recorded; shown, as the main window's list would, where the store holds it.
    void chooseQuestion(int n) override
    {
        calls << QStringLiteral("chooseQuestion %1").arg(n);
        if (m_store->isReady(n))
            shown = n;
    }
    int shownQuestion() const override { return shown; }
    ui::BaseWatch& baseWatch() override { return *m_watch; }
    void selectShownText(int field, qsizetype start, qsizetype length) override
    {
        calls << QStringLiteral("select %1 %2 %3").arg(field).arg(start).arg(length);
    }
    // Puts the texts into the store as the main window does and tells the
    // watch; "storeReplacements <caption>". refuseStore: as while a save runs.
    bool storeReplacements(const std::vector<check::Replacement>& replacements,
                           const QString& caption) override;
    // Recorded as "Edit 5" (the command's name and the question shown); runs
    // `onCommand` where set.
    void runCommand(ui::HostCommand command) override;
    // The main window's keys for the commands.
    QList<QKeySequence> commandKeys(ui::HostCommand command) const override;
    QList<QRect> questionAreas() const override { return areas; }
    void report(const Failure& failure) override;

    QWidget owner;
    QStringList calls;
    QStringList failures; // texts of the failure form
    int shown = 0;        // the question "shown", as the last chooseQuestion left it
    bool refuseStore = false;
    QList<QRect> areas; // what questionAreas() returns
    std::function<void(ui::HostCommand)> onCommand;

private:
    LoadResult m_lastLoad;
    std::unique_ptr<QuestionStore> m_store;
    std::unique_ptr<ui::BaseWatch> m_watch;
    TempSettings m_settings;
    std::unique_ptr<TextCodec> m_codec;
    std::unique_ptr<BaseFile> m_file;
};

// "Edit", "Delete" ...: a command's name in FakeHost::calls.
QString commandName(ui::HostCommand command);

// Gives the fake host's owner window a plain icon of `colour` and shows it at
// a known place; false when it never came up.
bool showOwner(FakeHost& host, const QColor& colour);
// What is wrong with the frame of a shown dialog that has a close box: its
// icon is not the owner's, it has a minimise or maximise button, it can be
// resized, or it is not centred over the owner (allowing for the frame Qt
// guesses without a window manager). Empty when all is right.
QString dialogFrameFaults(const QWidget& dialog, const QWidget& owner);

// Plays every dialog the main window opens: each opening is recorded, then
// answered by the script given for that dialog (which sets the host's fields as
// the real window would), shown for real where asked, or else closed at once
// with no effect. Installs itself on construction and restores the real windows
// on destruction.
class DialogScript
{
public:
    using Script = std::function<void(ui::DialogHost&)>;

    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    void on(ui::Dialog which, Script script) { m_scripts[std::size_t(which)] = std::move(script); }
    void showReal(ui::Dialog which) { m_real[std::size_t(which)] = true; }
    int count(ui::Dialog which) const;

    struct Opening
    {
        ui::Dialog which;
        QString title; // TitleText at opening
        qint16 number; // NumSelQuest at opening
    };
    std::vector<Opening> openings;

private:
    void open(ui::Dialog which, ui::DialogHost& host);
    std::array<Script, 6> m_scripts{};
    std::array<bool, 6> m_real{};
};

// Everything a main window needs, isolated. The window's own 100 ms timer is
// stopped so that only explicit ticks run.
struct WindowEnv
{
    TempSettings settings;
    FakeClock clock;
    std::unique_ptr<QuestionStore> store = std::make_unique<QuestionStore>();
    MessageRecorder messages;
    DialogScript dialogs;
    std::unique_ptr<ui::Form1> form;

    ui::Form1& make()
    {
        form.reset();
        form = std::make_unique<ui::Form1>(*store, settings.store(), clock);
        form->Timer1->stop();
        return *form;
    }
    // make() and the start-up the program runs when the window first shows.
    ui::Form1& start()
    {
        ui::Form1& window = make();
        window.startUp();
        return window;
    }
};

// A window, made afresh for each test, with a base open under a file name in a
// temporary folder ("base.qb0", not written yet, no information section). A test
// class inherits it and calls start() from init() and stop() from cleanup().
class OpenBaseFixture
{
public:
    void start()
    {
        m_env = std::make_unique<WindowEnv>();
        m_env->make();
        m_dir = std::make_unique<QTemporaryDir>();
        form().BaseName = m_dir->filePath(QStringLiteral("base.qb0"));
        form().BaseNF = QStringLiteral("base.qb0");
        form().ZeroInfo = true;
    }
    void stop()
    {
        m_env.reset();
        m_dir.reset();
    }

    ui::Form1& form() { return *m_env->form; }
    QuestionStore& store() { return *m_env->store; }
    MessageRecorder& messages() { return m_env->messages; }
    TempSettings& settings() { return m_env->settings; }
    DialogScript& dialogs() { return m_env->dialogs; }

private:
    std::unique_ptr<WindowEnv> m_env;
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace qb::test

Q_DECLARE_METATYPE(qb::test::BrokenFile)

// A main() for QtTest objects that drive windows headless.
#define QBE_UI_TEST_MAIN(TestClass)                                                                \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        qb::test::prepareUiTest();                                                                 \
        QApplication app(argc, argv);                                                              \
        TestClass tc;                                                                              \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
