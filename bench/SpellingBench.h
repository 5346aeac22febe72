#pragma once

// What the spelling benchmarks share: typos in a sample base.

#include "base/mdlData.h"
#include "spell/Words.h"

#include <utility>
#include <vector>

namespace qb::bench {

// Two neighbouring letters swapped in one word of every 40th question text, as
// a quick typist does; word and place vary from question to question, so most
// typos are distinct words (the sample base's vocabulary is small).
inline void addTypos(QuestionStore& store)
{
    for (int n = 40, k = 0; n <= MaxQuest; n += 40, ++k) {
        QString& text = store.QuestText[n];
        std::vector<spell::Word> words;
        for (const spell::Word& w : spell::splitWords(text)) {
            if (w.length >= 5)
                words.push_back(w);
        }
        if (words.empty())
            continue;
        const spell::Word& w = words[std::size_t(k) % words.size()];
        const qsizetype at = w.start + 1 + k % (w.length - 2);
        std::swap(text[at], text[at + 1]);
    }
}

} // namespace qb::bench
