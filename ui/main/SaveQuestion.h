#pragma once

class QString;
class QWidget;

namespace qb::ui {

class Form1;

// Before a command that replaces the base: asks "Сохранить изменения ?" when
// it has unsaved changes, and Yes runs the Save command. False when the user
// said Yes and the changes are still unsaved (the file dialog was left, the
// write failed): the command then stops and the base stays as it is.
bool askToSaveChanges(Form1& window);

// A box of its own for `message`, over whatever window is modal, once no other
// box is waiting for an answer: it must not stand over a question.
void tellWhenFree(QWidget* window, const QString& message);

} // namespace qb::ui
