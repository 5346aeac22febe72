#pragma once

#include "base/mdlData.h"
#include "spell/Names.h"

#include <QStringList>

#include <array>
#include <vector>

namespace qb::spell {

class Speller;

// An unknown word of one question.
struct UnknownWord
{
    QString text;
    // Some place of it in the question opens a sentence (see opensSentence).
    bool atSentenceStart = false;
    bool operator==(const UnknownWord& o) const
    {
        return text == o.text && atSentenceStart == o.atSentenceStart;
    }
};

// The words of one question no dictionary knows: each once, in the order they
// first stand in the question text and then the four answers.
struct QuestionSpelling
{
    int number = 0;
    std::vector<UnknownWord> words;
};

// The unknown words of question n, each once, in the order they first stand
// in its text and then its four answers.
std::vector<UnknownWord> unknownWordsOf(const QuestionStore& store, int n, Speller& speller);
// The same of a question's texts: its text, then its four answers.
std::vector<UnknownWord> unknownWordsOf(const std::array<QString, 5>& texts, Speller& speller);

// Every held question with unknown words, by ascending number. Each distinct
// word of the base is asked of the dictionaries once; suggestions are left to
// Speller::suggestions() or, for many words, Speller::suggestAll().
std::vector<QuestionSpelling> findUnknownWords(const QuestionStore& store, Speller& speller);

// The distinct words of `findings`, in order of first appearance.
QStringList distinctWords(const std::vector<QuestionSpelling>& findings);

} // namespace qb::spell
