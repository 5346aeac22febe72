#pragma once

#include "base/BaseFile.h"
#include "base/Failure.h"
#include "base/mdlData.h"

#include <QKeySequence>
#include <QList>
#include <QRect>
#include <QString>

#include <vector>

class QWidget;

namespace qb {
class SettingsStore;
} // namespace qb

namespace qb::check {
class Collection;
class FoldedQuestions;
struct Replacement;
} // namespace qb::check

namespace qb::ui {

// The main window's public fields: the base's own, read by the loader and the
// writer, and the two that only hand work from one window to the next.
struct PublicFields : BaseFields
{
    // Text for the next dialog: the question dialog's caption; for the browse
    // dialog "0" (open) or "1" (save) followed by its caption.
    QString TitleText;
    // The browse dialog's last type row, in open-mode numbering; 0 at start.
    quint8 BaseType = 0;
};

// The main window's commands that the windows beside it run from their own keys
// and menus. Edit and Delete work on the question the main window shows.
enum class HostCommand
{
    Edit,   // "Изменить..." the question
    Delete, // "Удалить" it, after the question to the user
    Undo,   // of the base
    Redo,
    Find,         // the find window, with the keyboard in its text box
    FindNext,     // F3
    FindPrevious, // Shift+F3
    Check,        // the check window, checked anew
    Information,  // the information record's dialog
};

// What the dialogs see of the main window, and all of it: the one store, the
// public fields, the settings, the public procedures and the failure form.
// Dialogs take it instead of the window so that none of them can reach the
// window's controls, and so that each can be tested over a small fake.
class DialogHost : public PublicFields, public FailureSink
{
public:
    virtual QuestionStore& store() = 0;
    virtual SettingsStore& settings() = 0;

    // Reads BaseName into the store; reports its own failures.
    virtual void LoadBase() = 0;
    // The last LoadBase reported a failure: the store holds at most part of the
    // file, and a save under its name would drop the rest.
    virtual bool loadFailed() const = 0;
    // Refreshes the information panel from the store and BaseName.
    virtual void BaseInfo() = 0;
    // Clears the question display and the information record.
    virtual void DelInfo() = 0;
    // Refills the question list from the store, selecting NumSelQuest.
    virtual void ReloadCombo() = 0;
    // Puts BaseName at the top of the recent-files list.
    virtual void AddFile() = 0;
    // Saves at once when "AlwaysSave" is on and the base has changes.
    virtual void TestSave() = 0;
    // Hides the recent-file entries of the menu (the list was emptied).
    virtual void hideRecentFiles() = 0;

    // The window the dialogs are shown over: their owner, centre and icon.
    virtual QWidget* ownerWindow() = 0;

    // Selects question n in the question list and shows it.
    virtual void chooseQuestion(int n) = 0;
    // The number of the question the list shows, 0 when none.
    virtual int shownQuestion() const = 0;
    // The open base's questions folded for searching, refolded where they
    // changed since the last look.
    virtual const check::FoldedQuestions& foldedQuestions() = 0;
    // The other bases of the open base's folder.
    virtual check::Collection& folderBases() = 0;
    // Selects `length` characters from `start` of field `field` (0 the text,
    // 1..4 the answers) of the question shown.
    virtual void selectShownText(int field, qsizetype start, qsizetype length) = 0;
    // Puts the replaced texts into the store as one change the user can undo,
    // named `caption`, and saves as after every change; false when no change
    // can be made now (a save is running).
    virtual bool storeReplacements(const std::vector<check::Replacement>& replacements,
                                   const QString& caption) = 0;
    // Opens the base at `path` in place of the open one, after asking to save
    // its changes; then question n is chosen. False when it was not opened
    // (the user kept the base, or the file could not be read).
    virtual bool openOtherBase(const QString& /*path*/, int /*n*/) { return false; }
    // Runs one of the main window's commands; returns once it is done (a
    // dialog it opens has closed).
    virtual void runCommand(HostCommand command) = 0;
    // The keys of a command in the main window's menus.
    virtual QList<QKeySequence> commandKeys(HostCommand command) const = 0;
    // The parts of the owner window that the windows beside it leave uncovered
    // where they can, in global coordinates, the most wanted first: the shown
    // question as a whole, then its answers.
    virtual QList<QRect> questionAreas() const = 0;

protected:
    ~DialogHost() = default;
};

} // namespace qb::ui
