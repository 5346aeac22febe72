// The base commands of the "База данных" menu: New, Open, Close, Save As and
// Information.

#include "ui/main/BaseGuard.h"
#include "ui/main/BaseHistory.h"
#include "ui/main/Form1.h"
#include "ui/main/SaveQuestion.h"

#include "ui/dialogs/MessageBox.h"
#include "widgets/Marquee.h"

#include <QComboBox>
#include <utility>

using namespace Qt::StringLiterals;

namespace qb::ui {

bool askToSaveChanges(Form1& window)
{
    if (!window.EditBase)
        return true;
    if (showMessage(&window, u"Сохранить изменения ?"_s, Buttons::YesNo, Icon::Question) !=
        Answer::Yes)
        return true;
    window.mnuDataBaseSave_Click();
    return !window.EditBase;
}

void Form1::mnuDataBaseNew_Click()
{
    if (!askToSaveChanges(*this))
        return;
    ZeroInfo = true;
    BaseName = u"New"_s;
    BaseNF = u"UnNamed"_s;
    EditBase = true;
    Marquee1->setCaption(u" UnNamed "_s);
    Marquee2->setCaption(u" 0 Байт "_s);
    Marquee3->setCaption(u" 0 "_s);
    Marquee4->setCaption(QString());
    Marquee5->setCaption(QString());
    DelInfo();
    m_store.BaseInformation[Version] = editorVersionText();
    m_store.freeAll();
    Combo1->clear();
    m_history->restart();
    tellBaseChanged();
}

void Form1::mnuDataBaseOpen_Click()
{
    if (!askToSaveChanges(*this))
        return;
    TitleText = u"0Выберите базу данных"_s;
    // The dialog sets SaveBase when it opens a file; left, it leaves the field
    // as the command found it.
    const bool saveBase = std::exchange(SaveBase, false);
    openDialog(Dialog::Browse);
    if (SaveBase) {
        m_history->restart();
        m_guard->adoptPreview(BaseName);
    } else {
        SaveBase = saveBase;
    }
}

void Form1::mnuDataBaseClose_Click()
{
    if (!askToSaveChanges(*this))
        return;
    BaseName.clear();
    EditBase = false;
    DelInfo();
    for (Marquee* m : {Marquee1, Marquee2, Marquee3, Marquee4, Marquee5})
        m->setCaption(QString());
    m_store.freeAll();
    Combo1->clear();
    m_history->restart();
    tellBaseChanged();
}

void Form1::mnuDataBaseSaveAs_Click()
{
    // A save that is running keeps its own target.
    if (isSaving())
        return;
    BaseName = u"New"_s;
    mnuDataBaseSave_Click();
}

void Form1::mnuDataBaseInformation_Click()
{
    if (BaseName.isEmpty())
        return; // no base (the command is about to be disabled)
    openDialog(Dialog::Information);
}

} // namespace qb::ui
