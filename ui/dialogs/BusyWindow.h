#pragma once

#include <QPointer>

class QWidget;

namespace qb::ui {

// Hourglass and a disabled window for as long as a long operation runs; the
// window's own enabled state and focus are put back afterwards. A dialog open
// over the window already keeps it from input: the window then stays enabled,
// since disabling it would disable that dialog too and take its focus away.
class BusyWindow
{
public:
    // Where the hourglass shows: over the window only (an operation that may open
    // a dialog of its own, which needs the normal pointer), or over every window.
    enum class Pointer
    {
        Window,
        Application
    };

    BusyWindow(QWidget* window, Pointer pointer);
    ~BusyWindow();
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

private:
    QWidget* m_window;
    Pointer m_pointer;
    bool m_wasEnabled;
    QPointer<QWidget> m_focus;
};

} // namespace qb::ui
