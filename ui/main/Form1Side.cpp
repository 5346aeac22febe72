// What the windows beside the main window (find, check) ask of it: its
// commands, their keys, and the parts of it they leave uncovered.

#include "ui/main/Form1.h"

#include <QAction>
#include <QGroupBox>
#include <QTextEdit>

namespace qb::ui {

void Form1::runCommand(HostCommand command)
{
    // The menu disables these without a base within a tick; a key from beside
    // may come before it.
    const bool open = !BaseName.isEmpty();
    // A base open read only takes no change from beside either.
    if (readOnly() && command != HostCommand::Find && command != HostCommand::FindNext &&
        command != HostCommand::FindPrevious && command != HostCommand::Check)
        return;
    switch (command) {
    case HostCommand::Edit:
        return cmdEditQuest_Click();
    case HostCommand::Delete:
        return cmdDelQuest_Click();
    case HostCommand::Undo:
        return mnuEditUndo_Click();
    case HostCommand::Redo:
        return mnuEditRedo_Click();
    case HostCommand::Find:
        return open ? mnuEditFind_Click() : void();
    case HostCommand::FindNext:
        return open ? mnuEditFindNext_Click() : void();
    case HostCommand::FindPrevious:
        return open ? mnuEditFindPrevious_Click() : void();
    case HostCommand::Check:
        return open ? mnuEditCheck_Click() : void();
    case HostCommand::Information:
        return open ? mnuDataBaseInformation_Click() : void();
    }
}

QList<QKeySequence> Form1::commandKeys(HostCommand command) const
{
    const QAction* actions[] = {mnuQuestEdit,        mnuQuestDel,  mnuEditUndo,
                                mnuEditRedo,         mnuEditFind,  mnuEditFindNext,
                                mnuEditFindPrevious, mnuEditCheck, mnuDataBaseInformation};
    return actions[int(command)]->shortcuts();
}

QList<QRect> Form1::questionAreas() const
{
    const auto global = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint()), w->size()); };
    QRect answers;
    for (const QTextEdit* box : txtVersion)
        answers |= global(box);
    return {global(Frame4), answers};
}

} // namespace qb::ui
