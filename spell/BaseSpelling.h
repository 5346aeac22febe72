#pragma once

#include "base/mdlData.h"

#include <QStringList>

#include <vector>

namespace qb::spell {

class Speller;

// The words of one question no dictionary knows: each once, in the order they
// first stand in the question text and then the four answers.
struct QuestionSpelling
{
    int number = 0;
    QStringList words;
};

// The unknown words of question n, each once, in the order they first stand
// in its text and then its four answers.
QStringList unknownWordsOf(const QuestionStore& store, int n, Speller& speller);

// Every held question with unknown words, by ascending number. Each distinct
// word of the base is asked of the dictionaries once; suggestions are left to
// Speller::suggestions() or, for many words, Speller::suggestAll().
std::vector<QuestionSpelling> findUnknownWords(const QuestionStore& store, Speller& speller);

// The distinct words of `findings`, in order of first appearance.
QStringList distinctWords(const std::vector<QuestionSpelling>& findings);

} // namespace qb::spell
