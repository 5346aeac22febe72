// Commands whose windows come with later work; each is wired later.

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

void Form1::mnuDataBaseNew_Click() {}         // wired later
void Form1::mnuDataBaseOpen_Click() {}        // wired later
void Form1::mnuDataBaseClose_Click() {}       // wired later
void Form1::mnuDataBaseSaveAs_Click() {}      // wired later
void Form1::mnuDataBaseInformation_Click() {} // wired later
void Form1::mnuHelpAbout_Click()
{
    openDialog(Dialog::About);
}

} // namespace qb::ui
