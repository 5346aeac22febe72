#pragma once

#include <functional>

namespace qb::ui {

class DialogHost;

// The windows the main window opens modally over itself.
enum class Dialog
{
    Browse,      // Form2: open a base, or name the file of a save
    Question,    // Form3: add or change the question NumSelQuest
    Information, // Form4: the base's information record
    About,       // Form5
    Count,       // Form6: question count and size of selected files
    Settings,    // Form7
    Dictionary   // the user's own spelling words
};

// Shows `which` modally over the host's window and returns when it closes. Its
// results come back, as from the real window, through the host's fields and
// store.
void showDialog(Dialog which, DialogHost& host);

// Tests install a handler that plays a dialog's part instead of showing it (it
// sets the fields the dialog would set); an empty handler restores the real
// windows.
using DialogHandler = std::function<void(Dialog, DialogHost&)>;
void setDialogHandler(DialogHandler handler);

} // namespace qb::ui
