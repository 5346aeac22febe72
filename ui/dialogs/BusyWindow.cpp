#include "BusyWindow.h"

#include <QApplication>
#include <QWidget>

namespace qb::ui {

namespace {

// Hourglasses this file has put on Qt's override stack and not yet taken off.
int& shown()
{
    static int count = 0;
    return count;
}

void pushHourglass()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++shown();
}

void popHourglass()
{
    QApplication::restoreOverrideCursor();
    --shown();
}

// The widget with the keyboard when it is in `window` or in a window it owns
// (the find and check windows go disabled with the main one); else the
// window's own focus widget.
QWidget* focusWithin(QWidget* window)
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (w == window)
            return QApplication::focusWidget();
    }
    return window->focusWidget();
}

} // namespace

BusyWindow::BusyWindow(QWidget* window)
    : m_window(window), m_wasEnabled(window->isEnabled()), m_focus(focusWithin(window))
{
    pushHourglass();
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == m_window)
        m_window->setEnabled(false);
}

BusyWindow::~BusyWindow()
{
    // Must come before the focus: a widget in a disabled window cannot take it.
    m_window->setEnabled(m_wasEnabled);
    if (m_focus && !m_focus->hasFocus() && m_focus->isEnabled() && m_focus->isVisible())
        m_focus->setFocus(Qt::OtherFocusReason);
    popHourglass();
}

NormalPointer::NormalPointer() : m_lifted(shown())
{
    for (int i = 0; i < m_lifted; ++i)
        popHourglass();
}

NormalPointer::~NormalPointer()
{
    for (int i = 0; i < m_lifted; ++i)
        pushHourglass();
}

} // namespace qb::ui
