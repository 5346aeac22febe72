/*
 * Turns a question into a modal box, or into a call of the installed handler, and reduces the
 * result to an Answer or a button index. Both public entry points build a MessageRequest, count
 * themselves as open, hold a NormalPointer and then ask the handler if one is set, otherwise
 * showRequest. The handler and the open count are function-local statics shared by all callers,
 * with no locking.
 */
#include "MessageBox.h"

#include "BusyWindow.h"

#include "base/Failure.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace qb::ui {

namespace {
MessageHandler& handler()
{
    static MessageHandler h;
    return h;
}

int& openBoxes()
{
    // A count rather than a flag, so when a second box opens over a first and closes,
    // messageOpen() still reports the first.
    static int count = 0;
    return count;
}

// Counts a box as open for as long as it lives.
class OpenBox
{
public:
    OpenBox() { ++openBoxes(); }
    ~OpenBox() { --openBoxes(); }
    OpenBox(const OpenBox&) = delete;
    OpenBox& operator=(const OpenBox&) = delete;
};
} // namespace

bool messageOpen()
{
    return openBoxes() > 0;
}

void setMessageHandler(MessageHandler h)
{
    handler() = std::move(h);
}

namespace {

// Escape and the title bar's close button leave a box of choices without one
// (QMessageBox takes neither when no button means that).
class LeaveWithoutChoice : public QObject
{
public:
    using QObject::QObject;
    // Installed only on a QMessageBox, which makes both casts valid. Returning true keeps the
    // event from the box's own handling; reject() ends exec() with no clicked button.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool escape = event->type() == QEvent::KeyPress &&
                            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel);
        if (!escape && event->type() != QEvent::Close)
            return false;
        static_cast<QDialog*>(watched)->reject();
        return true;
    }
};

Answer showRequest(QWidget* parent, const MessageRequest& req, int escape = -1)
{
    const QString& text = req.text;
    const Buttons buttons = req.buttons;
    const Icon icon = req.icon;
    QMessageBox box(icon == Icon::Critical ? QMessageBox::Critical : QMessageBox::Question,
                    req.title, text, QMessageBox::NoButton, parent);
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case Buttons::Choices: {
        QList<QAbstractButton*> added;
        // Choices past the third are dropped, as Answer has no value for them; this also keeps
        // `pressed` within byIndex below.
        for (qsizetype i = 0; i < req.choices.size() && i < 3; ++i) {
            added << box.addButton(req.choices[i],
                                   i == escape ? QMessageBox::RejectRole : QMessageBox::ActionRole);
        }
        if (!added.isEmpty())
            box.setDefaultButton(qobject_cast<QPushButton*>(added.first()));
        if (escape >= 0 && escape < added.size()) {
            box.setEscapeButton(added[escape]);
        } else {
            // No button is what Escape means: it leaves the box without one.
            box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));
            // The box owns the filter, so it goes when the box leaves scope.
            box.installEventFilter(new LeaveWithoutChoice(&box));
        }
        box.exec();
        // With no button clicked indexOf gives -1, which becomes Cancel here and -1 in askChoice.
        const qsizetype pressed = added.indexOf(box.clickedButton());
        static constexpr Answer byIndex[] = {Answer::First, Answer::Second, Answer::Third};
        return pressed >= 0 ? byIndex[pressed] : Answer::Cancel;
    }
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

} // namespace

Answer showMessage(QWidget* parent, const QString& text, Buttons buttons, Icon icon)
{
    const MessageRequest req{qb::appMessageTitle(), text, buttons, icon, {}};
    // Lives until the answer is computed, so messageOpen() is true while a handler runs too.
    const OpenBox open;
    const NormalPointer pointer;
    if (handler())
        return handler()(req);
    return showRequest(parent, req);
}

int askChoice(QWidget* parent, const QString& text, const QStringList& choices, Icon icon,
              int escape)
{
    const MessageRequest req{qb::appMessageTitle(), text, Buttons::Choices, icon, choices};
    const OpenBox open;
    const NormalPointer pointer;
    const Answer answer = handler() ? handler()(req) : showRequest(parent, req, escape);
    switch (answer) {
    case Answer::First:
        return 0;
    case Answer::Second:
        // A handler can answer with a button the request never had: Second for a single choice
        // gives -1, not an index beyond the list.
        return choices.size() > 1 ? 1 : -1;
    case Answer::Third:
        return choices.size() > 2 ? 2 : -1;
    default:
        return -1;
    }
}

} // namespace qb::ui
