// "Правка" → "Словарь...": the user's own spelling words, with or without a base.

#include "Form1.h"
#include "MenuItem.h"

#include <QMenu>

using namespace Qt::StringLiterals;

namespace qb::ui {

void Form1::buildDictionaryItem()
{
    mnuEditDictionary =
        menuItem(m_editMenu, u"mnuEditDictionary"_s, u"С&ловарь..."_s, {},
                 u"Свои слова проверки орфографии: посмотреть и удалить добавленные"_s);
    connect(mnuEditDictionary, &QAction::triggered, this,
            [this] { openDialog(Dialog::Dictionary); });
}

} // namespace qb::ui
