#pragma once

#include "base/BaseFile.h"
#include "base/TextCodec.h"
#include "base/mdlData.h"
#include "ui/main/Autosave.h"
#include "ui/main/Dialogs.h"
#include "ui/side/SideHost.h"

#include <QMainWindow>

#include <array>
#include <memory>

class QComboBox;
class QPushButton;
class QTextEdit;
class QAction;
class QMenu;
class QLabel;
class QGroupBox;
class QFrame;
class QTimer;
class QUndoStack;

namespace qb {
struct FileFingerprint;
struct RecoveryCopy;
class SettingsStore;
class Marquee;
} // namespace qb

namespace qb::ui {

class BaseGuard;
class BaseHistory;
class BaseWatch;
class CheckWindow;
class Clock;
class FindWindow;
class RecentMenu;

// The editor's main window. It owns the current base through its public fields
// and the shared store, and is the host every dialog works through.
class Form1 : public QMainWindow, public SideHost, public BaseHooks
{
    Q_OBJECT
public:
    Form1(QuestionStore& store, SettingsStore& settings, Clock& clock, QWidget* parent = nullptr);
    ~Form1() override;

    QuestionStore& store() override { return m_store; }
    SettingsStore& settings() override { return m_settings; }
    QWidget* ownerWindow() override { return this; }
    void chooseQuestion(int n) override;
    int shownQuestion() const override { return selectedNumber(); }
    BaseWatch& baseWatch() override { return *m_baseWatch; }
    void selectShownText(int field, qsizetype start, qsizetype length) override;
    bool storeReplacements(const std::vector<check::Replacement>& replacements,
                           const QString& caption) override;
    // Form1Side.cpp
    void runCommand(HostCommand command) override;
    QList<QKeySequence> commandKeys(HostCommand command) const override;
    QList<QRect> questionAreas() const override;

    // Start-up: recent-files menu, position, last file (or `file` when given),
    // autosave origin, marquees. main() calls it once before show().
    void startUp(const QString& file = QString());
    // Opens `path` as the recent-file command opens an entry: load, panel, list,
    // recent list; a failed load leaves no base open.
    void openFile(const QString& path);
    bool openOtherBase(const QString& path, int n) override;

    // Public procedures the dialogs call.
    void LoadBase() override;
    bool loadFailed() const override { return !m_lastLoad.whole(); }
    void BaseInfo() override;
    void DelInfo() override;
    void ReloadCombo() override;
    void AddFile() override;
    void TestSave() override;
    void hideRecentFiles() override;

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

    // Shows one of the dialogs modally over this window, through the seam tests
    // answer (Dialogs.h). The autosave waits while the browse dialog or the count
    // tool holds working values in the public fields and the store.
    void openDialog(Dialog which);

    // One tick of Timer1: command enabling, then the autosave check.
    void Timer1_Timer();
    // The recent-file command for entry i (1..5).
    void mnuFileFile_Click(int i);
    // The recent-file entries of the "Файл" menu.
    RecentMenu& recentMenu() const { return *m_recent; }
    // The Save command. A request while a save runs is dropped. It always tries,
    // also when the autosave has given up on the base as it is.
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

    // The find and check windows of the "Правка" menu (Form1Edit.cpp): opened
    // beside this window, made once and shown again.
    void mnuEditFind_Click();
    void mnuEditFindNext_Click();
    void mnuEditFindPrevious_Click();
    void mnuEditReplace_Click(); // the find window with its replace box
    void mnuEditCheck_Click();
    FindWindow* findWindow() const { return m_findWindow; }
    // The texts of `numbers` (ascending) changed in place: the question shown
    // is shown again and the windows beside look again at those alone.
    void showTextsChanged(const std::vector<int>& numbers);

    // Questions through the clipboard (Form1Clipboard.cpp): the chosen one out
    // as the program's own type and as a spreadsheet row; in as new questions,
    // from either, one undo step for all.
    void mnuEditCopyQuestion_Click();
    void mnuEditPasteQuestion_Click();
    CheckWindow* checkWindow() const { return m_checkWindow; }

    // Result of the last BaseInfo run.
    bool infoOk() const { return m_InfoOk; }
    // Autosave time origin, seconds since midnight.
    float lastSaveTime() const { return m_autosave.origin(); }
    bool isSaving() const { return m_saving; }

    // Controls (created in Form1Layout.cpp). Tests find them by object name too.
    QPushButton* cmdNewQuest = nullptr;
    QPushButton* cmdEditQuest = nullptr;
    QPushButton* cmdDelQuest = nullptr;
    QPushButton* cmdDelAllQuest = nullptr;
    QComboBox* Combo1 = nullptr;            // the question list, "Вопрос №" and the number
    QTextEdit* txtQuestion = nullptr;       // the selected question's text
    std::array<QTextEdit*, 4> txtVersion{}; // its answers; [0] the correct one, in bold

    QGroupBox* Frame2 = nullptr;     // "Вопрос": the four question buttons
    QGroupBox* Frame3 = nullptr;     // the information panel
    QGroupBox* Frame4 = nullptr;     // "Содержание вопроса": the question shown
    QPushButton* cmdInfo = nullptr;  // opens the information dialog
    std::array<QLabel*, 5> Label1{}; // captions of the panel's five rows
    Marquee* Marquee1 = nullptr;     // file name
    Marquee* Marquee2 = nullptr;     // file size
    Marquee* Marquee3 = nullptr;     // question count
    Marquee* Marquee4 = nullptr;     // author
    Marquee* Marquee5 = nullptr;     // description
    QFrame* Line1 = nullptr;         // the engraved rule under the menu bar (dark half)
    QFrame* Line2 = nullptr;         // (light half)
    QTimer* Timer1 = nullptr;        // 100 ms: command enabling and the autosave

    QMenu* mnuFile = nullptr;
    QAction* mnuFileCalculate = nullptr;
    QAction* mnuFileOptions = nullptr;
    QAction* Separator2 = nullptr; // above "Выход"
    QAction* mnuFileExit = nullptr;

    QMenu* mnuDataBase = nullptr;
    QAction* mnuDataBaseNew = nullptr;
    QAction* mnuDataBaseOpen = nullptr;
    QAction* mnuDataBaseClose = nullptr;
    QAction* Separator1 = nullptr; // between the base commands and the saves
    QAction* mnuDataBaseSave = nullptr;
    QAction* mnuDataBaseSaveAs = nullptr;
    QAction* Separator3 = nullptr; // above "Информация"
    QAction* mnuDataBaseInformation = nullptr;

    QMenu* mnuQuest = nullptr;
    QAction* mnuQuestNew = nullptr;
    QAction* mnuQuestEdit = nullptr;
    QAction* mnuQuestDel = nullptr;
    QAction* mnuQuestDelAll = nullptr;

    QAction* mnuEditFind = nullptr;
    QAction* mnuEditFindNext = nullptr;
    QAction* mnuEditFindPrevious = nullptr;
    QAction* mnuEditReplace = nullptr;
    QAction* mnuEditCheck = nullptr;
    QAction* mnuEditCopyQuestion = nullptr;
    QAction* mnuEditPasteQuestion = nullptr;
    QAction* mnuEditDictionary = nullptr; // "Словарь...": the user's own words

    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpAbout = nullptr;

    // Undo and redo of changes to the base (Form1Undo.cpp), at the top of the
    // "Правка" menu; the captions name the change.
    QAction* mnuEditUndo = nullptr;
    QAction* mnuEditRedo = nullptr;
    void mnuEditUndo_Click();
    void mnuEditRedo_Click();
    QUndoStack& undoStack();

    // Recovery copies of unsaved work, the base file on disk and the one-editor
    // lock (Form1Recovery.cpp).
    // The base is open in another editor and was opened to be read only.
    bool readOnly() const;
    // Has another program written the base since it was loaded or saved? Asks
    // what to do when it has (run when the window gets the focus back).
    void lookAtDisk();
    // Where recovery copies and base locks are kept.
    QString recoveryFolder() const;

protected:
    // One more step of the save's progress in the caption.
    void ShowProgress() override;

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    // The "Правка" menu: undo and redo first (Form1Undo.cpp), then find and check (Form1Edit.cpp).
    void buildUndoItems();
    void buildFindItems();
    void buildClipboardItems();
    void buildDictionaryItem();
    // The author and description rows of the panel, from the store.
    void showInformationRows();
    // The base changed (or, without a name, closed): the windows beside follow.
    void tellBaseChanged();
    void connectCommands();
    void enableCommands();
    void placeOnScreen();
    // After an undo or redo: back at the saved state, or a change like any other.
    void historyStepped();

    QuestionStore& m_store;
    SettingsStore& m_settings;
    std::unique_ptr<BaseWatch> m_baseWatch;
    // Start-up: offers the copies an editor that ended without saving left;
    // true when one was restored.
    bool offerRecovery();
    // The base took a change: a recovery copy follows within seconds.
    void recoveryChanged();
    // The tick: the lock and the copy follow the base being edited.
    void followBase();
    // Before a save over the base file. False: nothing is to be written now.
    bool lookBeforeSave();
    // The file changed on disk: the question. True: write over it now.
    bool askAboutDisk(const FileFingerprint& now, bool saving);
    void reloadFromDisk();
    bool restoreCopy(const RecoveryCopy& copy);
    void takeRecoveryCopy();
    void automaticSave();
    void setReadOnly(bool on);
    // Read only: every command that changes or writes the base is disabled.
    void readOnlyCommands();
    // The find window brought up with its search box chosen, the replace box
    // shown or not.
    void openFindWindow(bool replacing);
    friend class BaseGuard;

    std::unique_ptr<BaseGuard> m_guard;
    QMenu* m_editMenu = nullptr;        // "Правка"
    FindWindow* m_findWindow = nullptr; // children, made at first use
    CheckWindow* m_checkWindow = nullptr;
    Autosave m_autosave;
    TextCodec m_codec;
    BaseFile m_file;

    bool m_InfoOk = false;
    LoadResult m_lastLoad; // how the last LoadBase ended
    qint16 m_ProgressStep = 0;
    bool m_saving = false;
    bool m_closePending = false;   // a close arrived during a save
    bool m_closing = false;        // inside the close handler
    bool m_lastSaveFailed = false; // the last save tried to write and failed

    BaseHistory* m_history = nullptr;
    RecentMenu* m_recent = nullptr;
};

} // namespace qb::ui
