#include "Dialogs.h"

#include "ui/dialogs/DialogHost.h"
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
    switch (which) {
    case Dialog::Question: {
        Form3 dialog(host);
        dialog.exec();
        break;
    }
    case Dialog::Browse: {
        Form2 dialog(host);
        dialog.exec();
        break;
    }
    case Dialog::Information: {
        Form4 dialog(host);
        dialog.exec();
        break;
    }
    case Dialog::About: {
        Form5 dialog(host);
        dialog.exec();
        break;
    }
    case Dialog::Count: {
        Form6 dialog(host);
        dialog.exec();
        break;
    }
    case Dialog::Settings: {
        Form7 dialog(host);
        dialog.exec();
        break;
    }
    }
}

} // namespace qb::ui
