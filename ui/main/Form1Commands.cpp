// Commands whose windows come with later work; each is wired later.

#include "Form1.h"

namespace qb::ui {

void Form1::mnuFileCalculate_Click() {} // wired later
void Form1::mnuFileOptions_Click() {}   // wired later
void Form1::mnuHelpAbout_Click() {}     // wired later

} // namespace qb::ui
