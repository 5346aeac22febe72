#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;

namespace qb::ui {

// Selects the whole text of `box` each time it gets the focus, also when a
// click brought it; `onFocus` runs then too.
void selectAllOnFocus(QLineEdit* box, std::function<void()> onFocus = {});

// The frame of the windows left by their close box (about, count, settings):
// a title and a close box on a fixed size, nothing to minimise or maximise.
constexpr Qt::WindowFlags ClosableDialogFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                                Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                Qt::WindowCloseButtonHint;

// A fixed-size dialog over the main window, without a close box, centred over
// its owner when first shown. It is left only through its own buttons: Esc and
// the window manager's close do nothing, so a stray key drops nothing typed.
class FixedDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FixedDialog(QWidget* owner);

public slots:
    void reject() override;
};

} // namespace qb::ui
