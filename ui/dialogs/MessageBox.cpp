/*
 * Puts a question either to the installed handler or to a real QMessageBox. Both ways run under
 * the same guards in showMessage(), so the open count and the pointer are alike for tests and
 * users. Only a real box needs its result translated into an Answer.
 */
#include "MessageBox.h"

#include "BusyWindow.h"

#include "base/Failure.h"

#include <QMessageBox>

namespace qb::ui {

namespace {
MessageHandler& handler()
{
    static MessageHandler h;
    return h;
}

// A count rather than a flag: when boxes nest, closing the inner one still leaves messageOpen()
// true.
int& openBoxes()
{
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

Answer showMessage(QWidget* parent, const QString& text, Buttons buttons, Icon icon)
{
    MessageRequest req{qb::appMessageTitle(), text, buttons, icon};
    const OpenBox open;
    const NormalPointer pointer;
    if (handler())
        return handler()(req);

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
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    // Ok has no case above and lands here; any other unlisted result of a Yes/No question counts
    // as Cancel.
    default:
        return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

} // namespace qb::ui
