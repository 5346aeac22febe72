// The actions of an unknown word's entry in the check window.

#include "ui/dialogs/FindingKinds.h"

#include "ui/dialogs/MessageBox.h"

#include "spell/Speller.h"

#include <QMenu>

using namespace Qt::StringLiterals;

namespace qb::ui {

void addSpellingActions(QMenu& menu, const check::Finding& finding, FindingContext& context)
{
    if (!context.speller().isActive())
        return;
    QAction* add = menu.addAction(u"Добавить в словарь"_s);
    const QString word = finding.word;
    QObject::connect(add, &QAction::triggered, &menu, [&context, word] {
        if (const auto failure = context.speller().addToUserDictionary(word)) {
            showMessage(context.window(), failure->text(), Buttons::Ok, Icon::Critical);
            return;
        }
        // Every question's entry of the word goes; the rest stays where it was.
        context.dropFindings([&word](const check::Finding& f) {
            return f.kind == check::Finding::Spelling && f.word == word;
        });
    });
}

} // namespace qb::ui
