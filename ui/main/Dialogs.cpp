/*
 * Opens the modal dialog chosen by an enum value, or passes the request to an installed handler.
 * The handler is looked at on each call, so setDialogHandler() takes effect from the next
 * showDialog().
 */
#include "Dialogs.h"

#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/DictionaryDialog.h"
#include "ui/dialogs/Form2.h"
#include "ui/dialogs/Form3.h"
#include "ui/dialogs/Form4.h"
#include "ui/dialogs/Form5.h"
#include "ui/dialogs/Form6.h"
#include "ui/dialogs/Form7.h"

namespace qb::ui {

namespace {
DialogHandler& handler()
{
    static DialogHandler h;
    return h;
}

template <class Window> void run(DialogHost& host)
{
    // The window lives only for this call, so whatever the caller needs must be in host before
    // exec() returns.
    Window dialog(host);
    dialog.exec();
}
} // namespace

void setDialogHandler(DialogHandler h)
{
    handler() = std::move(h);
}

void showDialog(Dialog which, DialogHost& host)
{
    if (handler()) {
        handler()(which, host);
        return;
    }
    // Without a default case, a compiler can warn when a new Dialog value has no window here.
    switch (which) {
    case Dialog::Question:
        return run<Form3>(host);
    case Dialog::Browse:
        return run<Form2>(host);
    case Dialog::Information:
        return run<Form4>(host);
    case Dialog::About:
        return run<Form5>(host);
    case Dialog::Count:
        return run<Form6>(host);
    case Dialog::Settings:
        return run<Form7>(host);
    case Dialog::Dictionary:
        return run<DictionaryDialog>(host);
    }
}

} // namespace qb::ui
