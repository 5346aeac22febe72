/*
 * Gathers the words a Speller does not know, question by question. The walk over the base takes
 * each ready question, passes its text and four answers to the merging overload and keeps the
 * questions where something was found. distinctWords then flattens such findings for a caller that
 * wants each word once. Nothing is kept here between calls.
 */
#include "spell/BaseSpelling.h"

#include "spell/Speller.h"

#include <QSet>

#include <algorithm>

namespace qb::spell {

std::vector<UnknownWord> unknownWordsOf(const std::array<QString, 5>& texts, Speller& speller)
{
    std::vector<UnknownWord> words;
    auto scan = [&](const QString& text) {
        for (const Word& word : speller.misspelledWords(text)) {
            // Judged for each occurrence, because the same word can open one sentence and stand in
            // the middle of another.
            const bool atStart = startsWithCapital(word.text) && opensSentence(text, word.start);
            // The comparison is by exact text, so "Квиз" and "квиз" stay two entries.
            auto same = std::find_if(words.begin(), words.end(),
                                     [&](const UnknownWord& w) { return w.text == word.text; });
            if (same == words.end())
                words.push_back({word.text, atStart});
            else
                same->atSentenceStart = same->atSentenceStart || atStart;
        }
    };
    for (const QString& text : texts)
        scan(text);
    return words;
}

std::vector<UnknownWord> unknownWordsOf(const QuestionStore& store, int n, Speller& speller)
{
    const auto& answers = store.QuestVersions[n];
    return unknownWordsOf({store.QuestText[n], answers[0], answers[1], answers[2], answers[3]},
                          speller);
}

std::vector<QuestionSpelling> findUnknownWords(const QuestionStore& store, Speller& speller)
{
    std::vector<QuestionSpelling> findings;
    if (!speller.isActive())
        return findings;
    // Question numbers run from 1 to MaxQuest inclusive, so slot 0 is never read.
    for (int n = 1; n <= MaxQuest; ++n) {
        if (!store.isReady(n))
            continue;
        std::vector<UnknownWord> words = unknownWordsOf(store, n, speller);
        if (!words.empty())
            findings.push_back({n, std::move(words)});
    }
    return findings;
}

QStringList distinctWords(const std::vector<QuestionSpelling>& findings)
{
    QStringList words;
    QSet<QString> seen;
    for (const QuestionSpelling& question : findings) {
        for (const UnknownWord& word : question.words) {
            if (!seen.contains(word.text)) {
                seen.insert(word.text);
                words.append(word.text);
            }
        }
    }
    return words;
}

} // namespace qb::spell
