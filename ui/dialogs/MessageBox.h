#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace qb::ui {

// Every message box of the program goes through here, so tests can answer them.
enum class Buttons
{
    Ok,
    YesNo,
    YesNoCancel,
    Choices // the buttons named in MessageRequest::choices
};
enum class Icon
{
    Critical,
    Question
};
enum class Answer
{
    Ok,
    Yes,
    No,
    Cancel,
    // The buttons of a Choices box, in order.
    First,
    Second,
    Third
};

struct MessageRequest
{
    QString title;
    QString text;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::Critical;
    QStringList choices;
};

// Shows a modal message box titled "Тривикон !" over `parent` and returns the answer.
// The box has the normal pointer, also inside a long operation.
Answer showMessage(QWidget* parent, const QString& text, Buttons buttons, Icon icon);

// A question with buttons of its own (at most three). Escape presses the one
// at index `escape`, or with -1 leaves the box without a choice. Returns the
// index of the button pressed, or -1 when there was none.
int askChoice(QWidget* parent, const QString& text, const QStringList& choices, Icon icon,
              int escape = -1);

// A box of showMessage is waiting for the user (also while a test's handler
// answers it): nothing automatic may change what the question is about, nor
// put another box over it.
bool messageOpen();

// Tests install a handler that answers instead of a real box; an empty
// handler restores the real QMessageBox.
using MessageHandler = std::function<Answer(const MessageRequest&)>;
void setMessageHandler(MessageHandler handler);

} // namespace qb::ui
