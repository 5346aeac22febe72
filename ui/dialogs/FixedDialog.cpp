#include "ui/dialogs/FixedDialog.h"

#include "ui/dialogs/Placement.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace qb::ui {

namespace {

class SelectAllOnFocus : public QObject
{
public:
    SelectAllOnFocus(QLineEdit* box, std::function<void()> onFocus)
        : QObject(box), m_box(box), m_onFocus(std::move(onFocus))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box && event->type() == QEvent::FocusIn) {
            // After the click that brought the focus has placed the caret.
            QTimer::singleShot(0, m_box, &QLineEdit::selectAll);
            if (m_onFocus)
                m_onFocus();
        }
        return false;
    }

private:
    QLineEdit* m_box;
    std::function<void()> m_onFocus;
};

} // namespace

void selectAllOnFocus(QLineEdit* box, std::function<void()> onFocus)
{
    new SelectAllOnFocus(box, std::move(onFocus));
}

FixedDialog::FixedDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    if (owner)
        setWindowIcon(owner->windowIcon());
    centreOverOwner(this);
}

void FixedDialog::reject()
{
    // Esc: the dialog is left through its buttons.
}

void FixedDialog::closeEvent(QCloseEvent* event)
{
    closeLikeButton(event, m_closeButton);
}

void closeLikeButton(QCloseEvent* event, QAbstractButton* cancel)
{
    // The button closes the dialog itself, or keeps it (disabled: busy).
    event->ignore();
    if (cancel && cancel->isEnabled() && cancel->isVisible())
        cancel->click();
}

} // namespace qb::ui
