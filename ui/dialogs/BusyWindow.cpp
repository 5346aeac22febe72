#include "BusyWindow.h"

#include <QApplication>
#include <QWidget>

namespace qb::ui {

BusyWindow::BusyWindow(QWidget* window, Pointer pointer)
    : m_window(window), m_pointer(pointer), m_wasEnabled(window->isEnabled()),
      m_focus(window->focusWidget())
{
    if (m_pointer == Pointer::Application)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        m_window->setCursor(Qt::WaitCursor);
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == m_window)
        m_window->setEnabled(false);
}

BusyWindow::~BusyWindow()
{
    m_window->setEnabled(m_wasEnabled);
    if (m_focus && !m_focus->hasFocus() && m_focus->isEnabled() && m_focus->isVisible())
        m_focus->setFocus(Qt::OtherFocusReason);
    if (m_pointer == Pointer::Application)
        QApplication::restoreOverrideCursor();
    else
        m_window->unsetCursor();
}

} // namespace qb::ui
