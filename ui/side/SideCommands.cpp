#include "ui/side/SideCommands.h"

#include <QAbstractItemView>
#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>

#include <memory>

using namespace Qt::StringLiterals;

namespace qb::ui {

namespace {

// Keys a text box uses for itself and keeps: editing and its own undo.
bool textBoxKeeps(HostCommand command)
{
    return command == HostCommand::Delete || command == HostCommand::Undo ||
           command == HostCommand::Redo;
}

} // namespace

SideCommands::SideCommands(QWidget* window, DialogHost& host, QAbstractItemView* list,
                           Question question, const QList<HostCommand>& commands)
    : QObject(window), m_window(window), m_host(host), m_list(list), m_question(std::move(question))
{
    for (const HostCommand command : commands) {
        const QList<QKeySequence> keys = host.commandKeys(command);
        for (const QKeySequence& key : keys) {
            auto* shortcut = new QShortcut(key, window);
            connect(shortcut, &QShortcut::activated, this, [this, command] { run(command); });
        }
        if (!textBoxKeeps(command))
            m_passed += keys;
    }
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this, &SideCommands::showMenu);
    list->installEventFilter(this);
    window->installEventFilter(this);
    keepKeysFromTextBoxes();
}

void SideCommands::keepKeysFromTextBoxes()
{
    // A line edit takes Ctrl+E (end of line) and the like before any shortcut.
    QList<QWidget*> boxes;
    for (QLineEdit* box : m_window->findChildren<QLineEdit*>())
        boxes << box;
    for (QPlainTextEdit* box : m_window->findChildren<QPlainTextEdit*>())
        boxes << box;
    for (QWidget* box : boxes) {
        box->removeEventFilter(this); // once each, whenever the window shows
        box->installEventFilter(this);
    }
}

bool SideCommands::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Show)
            keepKeysFromTextBoxes(); // boxes added after the constructor
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride && watched != m_list) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        // Eaten unanswered: the box does not claim it, and the shortcut runs.
        return m_passed.contains(pressed);
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            // What the menu key does, from the keyboard's other menu key.
            const QRect at = m_list->visualRect(m_list->currentIndex());
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, at.center(),
                                   m_list->viewport()->mapToGlobal(at.center()));
            QCoreApplication::sendEvent(m_list, &menu);
            return true;
        }
    }
    return false;
}

void SideCommands::run(HostCommand command)
{
    const int row = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : -1;
    const int question = row >= 0 ? m_question(row) : -1;
    const bool onEntry = command == HostCommand::Edit || command == HostCommand::Delete;
    if (onEntry && question == 0) {
        // An entry about the base as a whole: its record is what to change.
        if (command == HostCommand::Delete)
            return;
        command = HostCommand::Information;
    } else if (onEntry && question > 0) {
        m_host.chooseQuestion(question);
        // An entry the list has not yet dropped (the question went meanwhile):
        // never the question shown instead.
        if (m_host.shownQuestion() != question)
            return;
    }
    // A dialog the command opens takes the keyboard; it comes back here, where
    // the user was working.
    const QPointer<QWidget> focus = m_window->focusWidget();
    m_host.runCommand(command);
    const bool dialog = onEntry || command == HostCommand::Information;
    if (dialog && m_window->isVisible()) {
        m_window->activateWindow();
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
    }
}

QMenu* SideCommands::createMenu(int row)
{
    if (row < 0 || row >= m_list->model()->rowCount())
        return nullptr;
    const int question = m_question(row);
    auto* menu = new QMenu(m_window);
    const auto item = [&](const QString& caption, HostCommand command) {
        QAction* a = menu->addAction(caption);
        a->setShortcuts(m_host.commandKeys(command)); // shown beside the caption
        connect(a, &QAction::triggered, this, [this, row, command] {
            m_list->setCurrentIndex(m_list->model()->index(row, 0));
            run(command);
        });
        return a;
    };
    // Without a question here, only what the entry itself offers.
    if (question >= 0) {
        item(u"Изменить..."_s, HostCommand::Edit);
        if (question > 0)
            item(u"Удалить"_s, HostCommand::Delete);
    }
    if (m_entryActions) {
        if (question >= 0)
            menu->addSeparator();
        m_entryActions(*menu, row);
        // Nothing of the entry's own: no line under the commands.
        if (!menu->actions().isEmpty() && menu->actions().last()->isSeparator())
            menu->removeAction(menu->actions().last());
    }
    if (menu->actions().isEmpty()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

void SideCommands::showMenu(const QPoint& pos)
{
    // Item views report their viewport's coordinates.
    const QModelIndex index = m_list->indexAt(pos);
    if (!index.isValid())
        return;
    m_list->setCurrentIndex(index);
    const std::unique_ptr<QMenu> menu(createMenu(index.row()));
    if (menu)
        menu->exec(m_list->viewport()->mapToGlobal(pos));
}

} // namespace qb::ui
