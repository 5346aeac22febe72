/*
 * Gathers the words the speller rejects, question by question. findUnknownWords() runs
 * unknownWordsOf() over the questions that are ready, and distinctWords() flattens its findings
 * into one list without repeats.
 */
#include "spell/BaseSpelling.h"

#include "spell/Speller.h"

#include <QSet>

namespace qb::spell {

QStringList unknownWordsOf(const QuestionStore& store, int n, Speller& speller)
{
    QStringList words;
    auto scan = [&](const QString& text) {
        for (const Word& word : speller.misspelledWords(text)) {
            if (!words.contains(word.text))
                words.append(word.text);
        }
    };
    scan(store.QuestText[n]);
    for (const QString& answer : store.QuestVersions[n])
        scan(answer);
    return words;
}

std::vector<QuestionSpelling> findUnknownWords(const QuestionStore& store, Speller& speller)
{
    std::vector<QuestionSpelling> findings;
    if (!speller.isActive())
        return findings;
    // Question numbers start at 1 and MaxQuest itself is included, so n indexes the store's arrays
    // as it stands.
    for (int n = 1; n <= MaxQuest; ++n) {
        if (!store.isReady(n))
            continue;
        QStringList words = unknownWordsOf(store, n, speller);
        if (!words.isEmpty())
            findings.push_back({n, std::move(words)});
    }
    return findings;
}

QStringList distinctWords(const std::vector<QuestionSpelling>& findings)
{
    QStringList words;
    // The set answers whether a word was taken already, the list keeps the order: {a, b} then {b,
    // c} gives a, b, c.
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
