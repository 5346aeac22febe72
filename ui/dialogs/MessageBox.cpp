#include "MessageBox.h"

#include "BusyWindow.h"

#include "base/Failure.h"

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

Answer showRequest(QWidget* parent, const MessageRequest& req)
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
        for (qsizetype i = 0; i < req.choices.size() && i < 3; ++i) {
            const bool last = i + 1 == req.choices.size();
            added << box.addButton(req.choices[i],
                                   last ? QMessageBox::RejectRole : QMessageBox::ActionRole);
        }
        if (!added.isEmpty()) {
            box.setDefaultButton(qobject_cast<QPushButton*>(added.first()));
            box.setEscapeButton(added.last());
        }
        box.exec();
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
    const OpenBox open;
    const NormalPointer pointer;
    if (handler())
        return handler()(req);
    return showRequest(parent, req);
}

int askChoice(QWidget* parent, const QString& text, const QStringList& choices, Icon icon)
{
    const MessageRequest req{qb::appMessageTitle(), text, Buttons::Choices, icon, choices};
    const OpenBox open;
    const NormalPointer pointer;
    const Answer answer = handler() ? handler()(req) : showRequest(parent, req);
    switch (answer) {
    case Answer::First:
        return 0;
    case Answer::Second:
        return choices.size() > 1 ? 1 : -1;
    case Answer::Third:
        return choices.size() > 2 ? 2 : -1;
    default:
        return -1;
    }
}

} // namespace qb::ui
