#include "spell/Words.h"

#include <QRegularExpression>

#include <algorithm>

namespace qb::spell {

namespace {

bool isStressOrSoftHyphen(QChar c)
{
    return c == QChar(0x0301) || c == QChar(0x0300) || c == QChar(0x00AD);
}

bool isJoiner(QChar c)
{
    switch (c.unicode()) {
    case u'-':
    case 0x2010: // hyphen
    case 0x2011: // non-breaking hyphen
    case u'\'':
    case 0x2019: // right single quotation mark, the typographic apostrophe
        return true;
    default:
        return false;
    }
}

// The letters of nearly every text: ASCII and the Russian alphabet. Known
// without a look-up in the Unicode tables, which a whole base pays millions of.
enum class Plain
{
    No,
    Latin,
    Cyrillic
};
inline Plain plainLetter(char16_t u)
{
    if (char16_t((u | 0x20) - u'a') < 26)
        return Plain::Latin;
    if (char16_t(u - 0x0410) < 0x40 || u == 0x0401 || u == 0x0451)
        return Plain::Cyrillic;
    return Plain::No;
}

// Letters, digits and the marks that sit inside a word.
bool isWordChar(QChar c)
{
    if (plainLetter(c.unicode()) != Plain::No)
        return true;
    return c.isLetterOrNumber() || c.isMark() || isStressOrSoftHyphen(c);
}

QChar plainJoiner(QChar c)
{
    return (c == QChar(0x2019) || c == u'\'') ? QChar(u'\'') : QChar(u'-');
}

// What a dictionary sees of the run, or an empty text when the run is left out.
QString checkedForm(QStringView run)
{
    QString form;
    form.reserve(run.size());
    int letters = 0;
    bool lower = false;
    for (QChar c : run) {
        const Plain plain = plainLetter(c.unicode());
        if (plain != Plain::No) {
            ++letters;
            // Capitals: A-Z, А-Я and Ё.
            const char16_t u = c.unicode();
            lower = lower || (plain == Plain::Latin ? u >= u'a' : (u >= 0x0430 || u == 0x0451));
            form.append(c);
            continue;
        }
        if (isStressOrSoftHyphen(c))
            continue;
        if (isJoiner(c)) {
            form.append(plainJoiner(c));
            continue;
        }
        if (c.isNumber())
            return {};
        if (c.isMark())
            return {}; // a combining mark other than stress: not a word of ours
        const QChar::Script script = c.script();
        if (script != QChar::Script_Cyrillic && script != QChar::Script_Latin)
            return {};
        ++letters;
        lower = lower || !c.isUpper();
        form.append(c);
    }
    if (letters < 2 || !lower || isRomanNumeral(form))
        return {};
    return form;
}

} // namespace

bool isRomanNumeral(QStringView word)
{
    static const QRegularExpression numeral(
        QStringLiteral("^M{0,4}(CM|CD|D?C{0,3})(XC|XL|L?X{0,3})(IX|IV|V?I{0,3})$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QString letters = QStringLiteral("IVXLCDMivxlcdmХСМ");
    // Most words fail here, before the costlier match.
    if (word.isEmpty() ||
        !std::all_of(word.begin(), word.end(), [](QChar c) { return letters.contains(c); }))
        return false;
    QString latin = word.toString();
    for (QChar& c : latin) {
        switch (c.unicode()) {
        case u'Х':
            c = u'X';
            break;
        case u'С':
            c = u'C';
            break;
        case u'М':
            c = u'M';
            break;
        default:
            break;
        }
    }
    return numeral.match(latin).hasMatch();
}

std::vector<Word> splitWords(QStringView text)
{
    std::vector<Word> words;
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        if (!isWordChar(text[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < size) {
            if (isWordChar(text[i])) {
                ++i;
            } else if (isJoiner(text[i]) && i + 1 < size && isWordChar(text[i + 1])) {
                ++i;
            } else {
                break;
            }
        }
        const QStringView run = text.mid(start, i - start);
        QString form = checkedForm(run);
        if (!form.isEmpty())
            words.push_back(Word{start, i - start, std::move(form)});
    }
    return words;
}

} // namespace qb::spell
