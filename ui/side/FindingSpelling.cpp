// The actions of an unknown word's entry in the check window.

#include "ui/side/FindingKinds.h"

#include "ui/dialogs/MessageBox.h"

#include "check/TextSearch.h"
#include "spell/Speller.h"
#include "spell/Words.h"
#include "ui/dialogs/DialogHost.h"

#include <QMenu>

#include <vector>

using namespace Qt::StringLiterals;

namespace qb::ui {

namespace {

// Every question's entry of the word goes; the rest stays where it was.
void dropWord(FindingContext& context, const QString& word)
{
    context.dropFindings(
        [&word](const check::Finding& f) { return isWordFinding(f) && f.word == word; });
}

// Question n's texts with every place of `word` (as the speller reads it, stress
// marks and typographic apostrophes aside) made `with`; count 0 when none is left.
check::Replacement wordReplaced(const QuestionStore& store, int n, const QString& word,
                                const QString& with)
{
    check::Replacement r;
    r.number = n;
    for (int f = 0; f < 5; ++f) {
        QString text = store.field(n, f);
        const std::vector<spell::Word> words = spell::splitWords(text);
        // From the end, so that the places before stay where they are.
        for (auto it = words.rbegin(); it != words.rend(); ++it) {
            if (it->text != word)
                continue;
            text.replace(it->start, it->length, with);
            ++r.count;
            r.changed |= 1u << f;
        }
        r.fields[std::size_t(f)] = text;
    }
    return r;
}

} // namespace

void addSpellingActions(QMenu& menu, const check::Finding& finding, FindingContext& context)
{
    if (!context.speller().isActive())
        return;
    const QString word = finding.word;
    const int n = finding.place.number;
    // The corrections first, the best on top: each replaces the word in this
    // question, one step of the base's undo.
    // Another base's question is not here to correct.
    const QStringList suggestions =
        finding.place.file == 0 ? context.speller().suggestions(word) : QStringList();
    for (const QString& suggestion : suggestions) {
        QAction* fix = menu.addAction(QString(suggestion).replace(u'&', u"&&"_s));
        QFont font = fix->font();
        font.setBold(true);
        fix->setFont(font);
        QObject::connect(fix, &QAction::triggered, &menu, [&context, word, n, suggestion] {
            const check::Replacement r = wordReplaced(context.host().store(), n, word, suggestion);
            if (r.count == 0)
                return;
            context.host().storeReplacements({r}, u"исправление «"_s + word + u'»');
        });
    }
    if (!suggestions.isEmpty())
        menu.addSeparator();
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
