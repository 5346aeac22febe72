#pragma once

namespace qb::ui {

class Form1;

// Before a command that replaces the base: asks "Сохранить изменения ?" when
// it has unsaved changes, and Yes runs the Save command. False when the user
// said Yes and the changes are still unsaved (the file dialog was left, the
// write failed): the command then stops and the base stays as it is.
bool askToSaveChanges(Form1& window);

} // namespace qb::ui
