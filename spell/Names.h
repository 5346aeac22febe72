#pragma once

#include <QString>
#include <QStringView>

#include <functional>

namespace qb::spell {

// What an unknown word most likely is.
enum class UnknownKind
{
    Misspelling,
    Name // a person, a place, a title: the dictionaries hold few of them
};

// The known words one typo away from an unknown capitalised word, by kind.
struct NearWords
{
    // A word that has its capital inside a sentence too: one the dictionary
    // knows only with its capital ("России" for "Росии"), or an adjective, as
    // in "Балтийское море" for "Балтиское".
    bool properName = false;
    // Another common word ("Корова", "корова" being known, for "Карова").
    bool commonWord = false;
};

// True when the word at `start` opens its text or a sentence in it, so that
// its capital letter says nothing: first in the text, or after ". ! ? …" with
// only spaces, quotes, brackets and dashes between.
bool opensSentence(QStringView text, qsizetype start);

// True for a word whose first letter is a capital.
bool startsWithCapital(QStringView word);

// Every spelling one typo (a letter left out, added, changed, or two swapped)
// away from `word`, keeping its first letter a capital, and the doubled letter
// put in the wrong place ("Проффесор"); `visit` returns true to stop early. The
// letters tried are those of the word's script.
void forEachTypoFix(const QString& word, const std::function<bool(const QString&)>& visit);

// Whether `fix` keeps the surname ending of `word` ("-ов", "-ина", "-ский"…):
// "Некрасов" is not taken for a typo of "некрасив", but "Карова" still is
// one of "корова". True for a word without such an ending.
bool keepsSurnameEnding(QStringView word, QStringView fix);

// "-ий", "-ое", "-ого"…: a Russian adjective's ending.
bool hasAdjectiveEnding(QStringView word);

// The decision from what is near: a proper name one typo away means a
// misspelling anywhere; a common word one typo away means a misspelling where
// the capital may be the sentence's; otherwise a name.
inline UnknownKind kindFromNearWords(const NearWords& near, bool atSentenceStart)
{
    if (near.properName || (near.commonWord && atSentenceStart))
        return UnknownKind::Misspelling;
    return UnknownKind::Name;
}

} // namespace qb::spell
