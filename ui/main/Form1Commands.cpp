// The commands of the File and Help menus that open a dialog.

#include "Form1.h"

namespace qb::ui {

void Form1::mnuFileCalculate_Click()
{
    openDialog(Dialog::Count);
}
void Form1::mnuFileOptions_Click()
{
    openDialog(Dialog::Settings);
}

void Form1::mnuHelpAbout_Click()
{
    openDialog(Dialog::About);
}

} // namespace qb::ui
