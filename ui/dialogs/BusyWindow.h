#pragma once

#include <QPointer>

class QWidget;

namespace qb::ui {

// Hourglass and a disabled window for as long as a long operation runs; the
// window's own enabled state and focus are put back afterwards. A dialog open
// over the window already keeps it from input: the window then stays enabled,
// since disabling it would disable that dialog too and take its focus away.
//
// The hourglass is the application's override pointer: a pointer set on the
// window itself would not show, since Qt drops it while the window is disabled.
class BusyWindow
{
public:
    explicit BusyWindow(QWidget* window);
    ~BusyWindow();
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

private:
    QWidget* m_window;
    bool m_wasEnabled;
    QPointer<QWidget> m_focus;
};

// The normal pointer while the program waits for the user in the middle of a
// long operation (a dialog or a message box opened inside it); the hourglass
// comes back afterwards. Nests, also with BusyWindow inside it.
class NormalPointer
{
public:
    NormalPointer();
    ~NormalPointer();
    NormalPointer(const NormalPointer&) = delete;
    NormalPointer& operator=(const NormalPointer&) = delete;

private:
    int m_lifted;
};

} // namespace qb::ui
