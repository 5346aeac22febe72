// The actions of an unknown word's entry in the check window.

#include "ui/dialogs/FindingKinds.h"

#include "ui/dialogs/MessageBox.h"

#include "spell/Speller.h"

#include <QMenu>

using namespace Qt::StringLiterals;

namespace qb::ui {

namespace {

// Every question's entry of the word goes; the rest stays where it was.
void dropWord(FindingContext& context, const QString& word)
{
    context.dropFindings([&word](const check::Finding& f) {
        return (f.kind == check::Finding::Spelling || f.kind == check::Finding::Name) &&
               f.word == word;
    });
}

} // namespace

void addSpellingActions(QMenu& menu, const check::Finding& finding, FindingContext& context)
{
    if (!context.speller().isActive())
        return;
    const QString word = finding.word;
    QAction* skip = menu.addAction(u"Пропустить везде"_s);
    QObject::connect(skip, &QAction::triggered, &menu, [&context, word] {
        // Known until the program ends, in this window and every text box.
        context.speller().ignore(word);
        dropWord(context, word);
    });
    QAction* add = menu.addAction(u"Добавить в словарь"_s);
    QObject::connect(add, &QAction::triggered, &menu, [&context, word] {
        if (const auto failure = context.speller().addToUserDictionary(word)) {
            showMessage(context.window(), failure->text(), Buttons::Ok, Icon::Critical);
            return;
        }
        dropWord(context, word);
        context.wordAdded(word);
    });
}

} // namespace qb::ui
