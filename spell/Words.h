#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace qb::spell {

// One word of a text: where it stands in the text and the form a dictionary
// is asked about (stress marks and soft hyphens taken out, typographic
// apostrophes and hyphens made plain).
struct Word
{
    qsizetype start = 0;
    qsizetype length = 0;
    QString text;
};

// The words of `text` worth checking, in order. A word is a run of Cyrillic or
// Latin letters, joined by a hyphen or an apostrophe between two letters
// ("кто-то", "don't"); "ё" stays as typed. Left out: runs with a digit ("5-й",
// "COVID-19"), Roman numerals ("XIV"), single letters, words in capitals only
// (abbreviations) and words with letters of another script.
std::vector<Word> splitWords(QStringView text);

// "XIV", "mcmxc": a well-formed Roman numeral in Latin letters or with capital
// Cyrillic look-alikes ("ХХ").
bool isRomanNumeral(QStringView word);

} // namespace qb::spell
