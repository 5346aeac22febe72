#pragma once

#include "base/BaseFile.h"
#include "base/TextCodec.h"
#include "base/mdlData.h"

#include <QMainWindow>

#include <array>

class QComboBox;
class QPushButton;
class QTextEdit;
class QAction;
class QMenu;
class QLabel;
class QGroupBox;
class QFrame;
class QTimer;

namespace qb {
class SettingsStore;
class Marquee;
} // namespace qb

namespace qb::ui {

class Clock;

// The editor's main window. It owns the current base through its public fields
// (BaseFields) and the shared store; every dialog works through them and the
// public procedures below.
class Form1 : public QMainWindow, public BaseFields, public BaseHooks, public FailureSink
{
    Q_OBJECT
public:
    Form1(QuestionStore& store, SettingsStore& settings, Clock& clock, QWidget* parent = nullptr);
    ~Form1() override;

    QuestionStore& store() { return m_store; }
    SettingsStore& settings() { return m_settings; }

    // Start-up: recent-files menu, position, last file (or `file` when given),
    // autosave origin, marquees. main() calls it once before show().
    void startUp(const QString& file = QString());
    // Opens `path` as the recent-file command opens an entry: load, panel, list,
    // recent list; a failed load leaves no base open.
    void openFile(const QString& path);

    // Public procedures the dialogs call.
    void LoadBase();
    void BaseInfo();
    void DelInfo() override;
    void ReloadCombo();
    void AddFile();
    void TestSave();

    QString CodeToKV(const QString& Text, int Parts) { return m_codec.CodeToKV(Text, Parts); }
    QString EnCodeFromKV(const QString& Text, int Parts)
    {
        return m_codec.EnCodeFromKV(Text, Parts);
    }
    static bool chrTest(int Symbol) { return TextCodec::chrTest(Symbol); }
    bool DecodeOk() const { return m_codec.DecodeOk; }

    // FailureSink: the failure form in a message box.
    void report(const Failure& failure) override;

    // Question list and question commands (Form1Questions.cpp). Each menu item
    // runs the handler of its button.
    void Combo1_Click();         // show the selected question
    void cmdNewQuest_Click();    // Add
    void cmdEditQuest_Click();   // Edit
    void cmdDelQuest_Click();    // Delete
    void cmdDelAllQuest_Click(); // Delete all
    // Slot number of a list entry: the text after "Вопрос №", read leniently.
    static qint16 entryNumber(const QString& entry);
    qint16 selectedNumber() const;
    // Opens the question dialog for NumSelQuest / TitleText (overridable in tests).
    virtual void showQuestionDialog();

    // One tick of Timer1: command enabling, then the autosave check.
    void Timer1_Timer();
    // The recent-file command for entry i (1..5).
    void mnuFileFile_Click(int i);
    // The Save command. A request while a save runs is dropped.
    void mnuDataBaseSave_Click();

    // Commands of the other menus (Form1Commands.cpp).
    void mnuFileCalculate_Click();
    void mnuFileOptions_Click();
    void mnuDataBaseNew_Click();
    void mnuDataBaseOpen_Click();
    void mnuDataBaseClose_Click();
    void mnuDataBaseSaveAs_Click();
    void mnuDataBaseInformation_Click(); // also cmdInfo
    void mnuHelpAbout_Click();

    // Result of the last BaseInfo run.
    bool infoOk() const { return m_InfoOk; }
    // Autosave time origin, seconds since midnight.
    float lastSaveTime() const { return m_LastSaveTime; }
    bool isSaving() const { return m_saving; }
    // The browse dialog and the count tool hold working values in the public
    // fields and the store; the autosave waits while one of them is open.
    void setBrowseOpen(bool open) { m_browseOpen = open; }
    void setCountOpen(bool open) { m_countOpen = open; }

    // Controls (created in Form1Layout.cpp). Tests find them by object name too.
    QPushButton* cmdNewQuest = nullptr;
    QPushButton* cmdEditQuest = nullptr;
    QPushButton* cmdDelQuest = nullptr;
    QPushButton* cmdDelAllQuest = nullptr;
    QComboBox* Combo1 = nullptr;
    QTextEdit* txtQuestion = nullptr;
    std::array<QTextEdit*, 4> txtVersion{};

    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QPushButton* cmdInfo = nullptr;
    std::array<QLabel*, 5> Label1{};
    Marquee* Marquee1 = nullptr;
    Marquee* Marquee2 = nullptr;
    Marquee* Marquee3 = nullptr;
    Marquee* Marquee4 = nullptr;
    Marquee* Marquee5 = nullptr;
    QFrame* Line1 = nullptr;
    QFrame* Line2 = nullptr;
    QTimer* Timer1 = nullptr;

    QMenu* mnuFile = nullptr;
    QAction* mnuFileCalculate = nullptr;
    QAction* mnuFileOptions = nullptr;
    QAction* Separator4 = nullptr;
    // Entries 1..5 ([0] unused). The caption shows the path with "&" doubled;
    // the path itself is the action's data.
    std::array<QAction*, 6> mnuFileFile{};
    QAction* Separator2 = nullptr;
    QAction* mnuFileExit = nullptr;

    QMenu* mnuDataBase = nullptr;
    QAction* mnuDataBaseNew = nullptr;
    QAction* mnuDataBaseOpen = nullptr;
    QAction* mnuDataBaseClose = nullptr;
    QAction* Separator1 = nullptr;
    QAction* mnuDataBaseSave = nullptr;
    QAction* mnuDataBaseSaveAs = nullptr;
    QAction* Separator3 = nullptr;
    QAction* mnuDataBaseInformation = nullptr;

    QMenu* mnuQuest = nullptr;
    QAction* mnuQuestNew = nullptr;
    QAction* mnuQuestEdit = nullptr;
    QAction* mnuQuestDel = nullptr;
    QAction* mnuQuestDelAll = nullptr;

    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpAbout = nullptr;

protected:
    // Settles the target of a save for a base without a file: sets BaseName,
    // BaseNF and SaveBase when the user confirms one. Leaves SaveBase false here;
    // the browse dialog takes over this step.
    virtual void chooseSaveFile();
    // One more step of the save's progress in the caption.
    void ShowProgress() override;

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void connectCommands();
    void enableCommands();
    void ReloadFileMenu();
    void placeOnScreen();

    QuestionStore& m_store;
    SettingsStore& m_settings;
    Clock& m_clock;
    TextCodec m_codec;
    BaseFile m_file;

    bool m_InfoOk = false;
    float m_LastSaveTime = 0;
    qint16 m_ProgressStep = 0;
    bool m_saving = false;
    bool m_closePending = false;   // a close arrived during a save
    bool m_closing = false;        // inside the close handler
    bool m_lastSaveFailed = false; // the last save tried to write and failed
    bool m_browseOpen = false;
    bool m_countOpen = false;
};

} // namespace qb::ui
