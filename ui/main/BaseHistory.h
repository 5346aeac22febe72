#pragma once

#include "ui/main/Dialogs.h"
#include "ui/main/UndoCommands.h"

#include <QObject>
#include <QUndoStack>

#include <memory>
#include <optional>
#include <vector>

namespace qb::check {
struct Replacement;
} // namespace qb::check

namespace qb::ui {

class DialogHost;

// The main window's history of changes to the base, for undo and redo. The
// stack's clean state is the base as last saved (or loaded). What an undo or
// redo changed it tells through its signals; the window shows it.
class BaseHistory : public QObject, public UndoView
{
    Q_OBJECT
public:
    // `base`: the store and the public fields the changes are made to.
    BaseHistory(DialogHost& base, QObject* parent);

    QUndoStack& stack() { return m_stack; }

    // An empty history for a base just made, opened or closed. A base with
    // changes (a new one) has no saved state to come back to.
    void restart();
    void markSaved() { m_stack.setClean(); }

    // A change to number n, to be handed to record() once made.
    std::unique_ptr<QuestionChange> questionChange(int n, const QString& text);
    // Puts a change just made on the stack, unless it changed nothing.
    void record(std::unique_ptr<RecordedChange> change);
    // Empties the store (as QuestionStore::freeAll) and records it.
    void deleteAll();
    // Puts the replaced texts into the store and records it as `text`.
    void replaceTexts(const std::vector<check::Replacement>& replacements, const QString& text);

    // A dialog that may change the base is about to open: what it may change is
    // taken as it is now. Returns what was expected before, for endExpect().
    std::unique_ptr<RecordedChange> expect(Dialog which);
    void endExpect(std::unique_ptr<RecordedChange> previous) { m_expected = std::move(previous); }
    // The dialog has changed the base: the expected change goes on the stack.
    void recordExpected();

    // One step back or forward; false when there was none. What the step
    // changed is told once at its end, however many changes it holds (a paste
    // of many questions is one step).
    bool undo();
    bool redo();

signals:
    // The questions were put back or taken away: the list is to be refilled
    // with `number` (or the next held one) selected and shown.
    void questionsRestored(qint16 number);
    // The information record changed: its rows are to be shown again.
    void informationRestored();
    // The texts of `numbers` (ascending) changed in place.
    void textsRestored(const std::vector<int>& numbers);

private:
    void questionsChanged(qint16 number) override;
    void informationChanged() override;
    void textsChanged(const std::vector<int>& numbers) override;
    // The end of an undo or redo: what it changed, told.
    void tellStep();

    DialogHost& m_window;
    QUndoStack m_stack;
    std::unique_ptr<RecordedChange> m_expected;
    // Within an undo or redo, what its changes told so far.
    bool m_stepping = false;
    std::optional<qint16> m_questions; // the number to show, once the list is refilled
    bool m_information = false;
    std::vector<int> m_texts;
};

} // namespace qb::ui
