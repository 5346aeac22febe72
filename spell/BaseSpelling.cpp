#include "spell/BaseSpelling.h"

#include "spell/Speller.h"

#include <QSet>

namespace qb::spell {

std::vector<QuestionSpelling> findUnknownWords(const QuestionStore& store, Speller& speller)
{
    std::vector<QuestionSpelling> findings;
    if (!speller.isActive())
        return findings;
    for (int n = 1; n <= MaxQuest; ++n) {
        if (!store.isReady(n))
            continue;
        QuestionSpelling question{n, {}};
        auto scan = [&](const QString& text) {
            for (const Word& word : speller.misspelledWords(text)) {
                if (!question.words.contains(word.text))
                    question.words.append(word.text);
            }
        };
        scan(store.QuestText[n]);
        for (const QString& answer : store.QuestVersions[n])
            scan(answer);
        if (!question.words.isEmpty())
            findings.push_back(std::move(question));
    }
    return findings;
}

QStringList distinctWords(const std::vector<QuestionSpelling>& findings)
{
    QStringList words;
    QSet<QString> seen;
    for (const QuestionSpelling& question : findings) {
        for (const QString& word : question.words) {
            if (!seen.contains(word)) {
                seen.insert(word);
                words.append(word);
            }
        }
    }
    return words;
}

} // namespace qb::spell
