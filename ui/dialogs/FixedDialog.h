#pragma once

#include <QDialog>

#include <functional>

class QAbstractButton;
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
// its owner when first shown. It is left through its own buttons: Esc does
// nothing, so a stray key drops nothing typed; the close box a window manager
// draws anyway presses the dialog's cancel button.
class FixedDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FixedDialog(QWidget* owner);
    // The button the window manager's close presses.
    void setCloseButton(QAbstractButton* button) { m_closeButton = button; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAbstractButton* m_closeButton = nullptr;
};

// Presses `cancel` for a close from the window manager, as that button would.
void closeLikeButton(QCloseEvent* event, QAbstractButton* cancel);

} // namespace qb::ui
