// The "Правка" menu: undo and redo of changes to the base.

#include "Form1.h"

#include "ui/main/BaseHistory.h"
#include "ui/main/MenuItem.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QUndoStack>

using namespace Qt::StringLiterals;

namespace qb::ui {

namespace {

// "&Отменить", or with the change it undoes: "&Отменить: удаление вопроса №5".
void followStack(QAction* action, const QString& caption, QUndoStack& stack,
                 void (QUndoStack::*textChanged)(const QString&),
                 void (QUndoStack::*canChanged)(bool))
{
    QObject::connect(&stack, textChanged, action, [action, caption](const QString& change) {
        action->setText(change.isEmpty() ? caption : caption + u": "_s + change);
    });
    QObject::connect(&stack, canChanged, action, &QAction::setEnabled);
    action->setText(caption);
    action->setEnabled(false);
}

} // namespace

void Form1::buildUndoItems()
{
    m_editMenu = menuBar()->addMenu(u"&Правка"_s);
    m_editMenu->setObjectName(u"mnuEdit"_s);
    QUndoStack& stack = m_history->stack();
    mnuEditUndo =
        menuItem(m_editMenu, u"mnuEditUndo"_s, QString(), {QKeySequence(Qt::CTRL | Qt::Key_Z)},
                 u"Отменить последнее изменение базы"_s);
    followStack(mnuEditUndo, u"&Отменить"_s, stack, &QUndoStack::undoTextChanged,
                &QUndoStack::canUndoChanged);
    mnuEditRedo = menuItem(
        m_editMenu, u"mnuEditRedo"_s, QString(),
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        u"Повторить отменённое изменение базы"_s);
    followStack(mnuEditRedo, u"&Повторить"_s, stack, &QUndoStack::redoTextChanged,
                &QUndoStack::canRedoChanged);
    connect(mnuEditUndo, &QAction::triggered, this, &Form1::mnuEditUndo_Click);
    connect(mnuEditRedo, &QAction::triggered, this, &Form1::mnuEditRedo_Click);
}

QUndoStack& Form1::undoStack()
{
    return m_history->stack();
}

void Form1::mnuEditUndo_Click()
{
    // A save that is running writes the store as it is.
    if (!m_saving && m_history->undo())
        historyStepped();
}

void Form1::mnuEditRedo_Click()
{
    if (!m_saving && m_history->redo())
        historyStepped();
}

void Form1::historyStepped()
{
    // Each step told the find and check windows what it changed.
    EditBase = !m_history->stack().isClean();
    if (EditBase)
        TestSave();
}

} // namespace qb::ui
