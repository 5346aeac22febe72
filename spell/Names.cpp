/*
 * Holds the text rules and the typo generator that help tell a misspelling from a name. Most
 * functions look at a word alone, opensSentence at its place in the text. forEachTypoFix builds
 * candidate spellings and leaves it to the callback to judge them and to end the search. No
 * dictionary is asked here and no state is kept.
 */
#include "spell/Names.h"

#include <algorithm>

namespace qb::spell {

namespace {

// Letters are tried in this order, common ones first, so a visitor that stops early tends to stop
// sooner.
constexpr char16_t Cyrillic[] = u"оеаинтсрвлкмдпуяыьгзбчйхжшюцщэфъё";
constexpr char16_t Latin[] = u"etaoinsrhldcumfpgwybvkxjqz";

bool isCyrillic(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0400 && u <= 0x04FF);
}

// Between a sentence's end and its next word: "Конец. «Начало", "— Да? (Нет".
bool isOpening(QChar c)
{
    switch (c.unicode()) {
    case u' ':
    case u'\t':
    case u'\n':
    case 0x00A0:
    case u'"':
    case u'\'':
    case u'(':
    case u'[':
    case u'-':
    case 0x2013:
    case 0x2014:
    case 0x00AB: // «
    case 0x00BB: // »
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x2018:
    case 0x2019:
        return true;
    default:
        return false;
    }
}

} // namespace

bool opensSentence(QStringView text, qsizetype start)
{
    // In "Конец. «Начало" the word starts at 8; the walk passes the quote and the space, stops at
    // 6, and text[5] is the full stop.
    qsizetype i = start;
    while (i > 0 && isOpening(text[i - 1]))
        --i;
    if (i == 0)
        return true;
    const QChar before = text[i - 1];
    // A colon counts as well, though it ends no sentence.
    return before == u'.' || before == u'!' || before == u'?' || before == QChar(0x2026) ||
           before == u':';
}

bool keepsSurnameEnding(QStringView word, QStringView fix)
{
    static const char16_t* const endings[] = {u"ский", u"цкий", u"ская", u"цкая", u"ова",
                                              u"ева",  u"ёва",  u"ина",  u"ына",  u"ов",
                                              u"ев",   u"ёв",   u"ин",   u"ын"};
    for (const char16_t* ending : endings) {
        const QStringView e(ending);
        // No ending in the list is the tail of another, so the first match settles it. The fix
        // needs two letters or more before the ending: "Корова" passes with 6 > 3 + 1, "Нова"
        // fails with 4.
        if (word.endsWith(e))
            return fix.endsWith(e) && fix.size() > e.size() + 1;
    }
    return true;
}

bool hasAdjectiveEnding(QStringView word)
{
    static const char16_t* const endings[] = {u"ий", u"ый", u"ой",  u"ая",  u"яя",  u"ое",  u"ее",
                                              u"ие", u"ые", u"ого", u"его", u"ому", u"ему", u"ую",
                                              u"юю", u"ым", u"ых",  u"ими", u"ыми"};
    // Five letters at least, so that short words such as "мой" or "твой" do not pass for
    // adjectives.
    return word.size() > 4 && std::any_of(std::begin(endings), std::end(endings),
                                          [&](const char16_t* e) { return word.endsWith(e); });
}

bool startsWithCapital(QStringView word)
{
    return !word.isEmpty() && word[0].isUpper();
}

void forEachTypoFix(const QString& word, const std::function<bool(const QString&)>& visit)
{
    // One Cyrillic letter is enough to choose that alphabet. A capitalised Cyrillic word of ten
    // letters gives up to 9 removals, 8 swaps, 288 replacements and 330 insertions, so the small
    // groups go first.
    const bool cyrillic = std::any_of(word.cbegin(), word.cend(), isCyrillic);
    const QStringView letters = cyrillic ? QStringView(Cyrillic) : QStringView(Latin);
    const qsizetype n = word.size();
    const bool capital = startsWithCapital(word);
    // The first letter stays: a typo rarely falls on a capital, and a fix
    // there would make a different word of it ("Тампере" and "ампере").
    const qsizetype from = capital ? 1 : 0;
    QString fix;
    fix.reserve(n + 1);
    auto isLetter = [](QChar c) { return c.isLetter(); };
    // Left out: one letter too many.
    for (qsizetype i = from; i < n; ++i) {
        if (!isLetter(word[i]))
            continue;
        fix = word;
        fix.remove(i, 1);
        if (visit(fix))
            return;
    }
    // Two neighbours swapped.
    for (qsizetype i = from; i + 1 < n; ++i) {
        // Swapping two equal letters would give the word itself.
        if (!isLetter(word[i]) || !isLetter(word[i + 1]) || word[i] == word[i + 1])
            continue;
        fix = word;
        std::swap(fix[i], fix[i + 1]);
        if (visit(fix))
            return;
    }
    // One letter wrong.
    for (qsizetype i = from; i < n; ++i) {
        if (!isLetter(word[i]))
            continue;
        const bool upper = word[i].isUpper();
        for (QChar c : letters) {
            const QChar letter = upper ? c.toUpper() : c;
            if (letter == word[i])
                continue;
            fix = word;
            fix[i] = letter;
            if (visit(fix))
                return;
        }
    }
    // One letter missing.
    for (qsizetype i = from; i <= n; ++i) {
        for (QChar c : letters) {
            fix = word;
            fix.insert(i, c);
            if (visit(fix))
                return;
        }
    }
    // The doubled letter is another: "Проффесор" for "Профессор".
    for (qsizetype i = std::max<qsizetype>(from, 1); i + 1 < n; ++i) {
        if (word[i] != word[i + 1] || !isLetter(word[i]))
            continue;
        for (qsizetype j = from; j < n; ++j) {
            if (j == i || j == i + 1 || !isLetter(word[j]) || word[j].isUpper())
                continue;
            fix = word;
            fix.insert(j, word[j]);
            // An insertion before the pair shifts it by one, hence i + 1. In "Проффесор" i is 3
            // and j is 6: "Проффессор", then without index 3 "Профессор".
            fix.remove(j < i ? i + 1 : i, 1);
            if (visit(fix))
                return;
        }
    }
}

} // namespace qb::spell
