#pragma once

#include "ui/dialogs/DialogHost.h"

#include <QList>
#include <QObject>
#include <QPoint>

#include <functional>

class QAbstractItemView;
class QMenu;
class QWidget;

namespace qb::ui {

// The main window's commands in a window beside it (find, check): their keys
// work there as in the main window, Edit and Delete on the question of the
// list's current entry, which is chosen first. Text boxes keep their own
// Delete, undo and redo. The list's context menu (right click, the menu key,
// Shift+F10) offers "Изменить..." and "Удалить" above the entry's own actions.
class SideCommands : public QObject
{
    Q_OBJECT
public:
    // The question of the entry at `row`: a number, 0 for the base as a whole
    // (Edit opens the information record), -1 for none (the entry's own
    // actions alone).
    using Question = std::function<int(int row)>;
    // Adds the entry's own actions to its menu.
    using EntryActions = std::function<void(QMenu& menu, int row)>;

    SideCommands(QWidget* window, DialogHost& host, QAbstractItemView* list, Question question,
                 const QList<HostCommand>& commands);

    void setEntryActions(EntryActions actions) { m_entryActions = std::move(actions); }

    // Runs `command` as its key does, on the list's current entry.
    void run(HostCommand command);
    // The menu of the entry at `row`; null where the list has none. The caller owns it.
    QMenu* createMenu(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keepKeysFromTextBoxes();
    void showMenu(const QPoint& pos);

    QWidget* m_window;
    DialogHost& m_host;
    QAbstractItemView* m_list;
    Question m_question;
    EntryActions m_entryActions;
    QList<QKeySequence> m_passed; // the keys text boxes leave to the commands
};

} // namespace qb::ui
