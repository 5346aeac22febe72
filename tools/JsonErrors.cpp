/*
 * Turns the English error text of the JSON reader into Russian by cutting it into known pieces and
 * looking each one up whole. russianJsonError tries the number overflow form first, then splits a
 * syntax error into context, problem, last read text and expected token. Context, tokens and lexer
 * problems each have their own table. A piece missing from its table comes back empty and is left
 * out or replaced by the general "неверный JSON", so unknown English wording is not passed on.
 */
#include "JsonErrors.h"

#include <QRegularExpression>

#include <utility>

using namespace Qt::StringLiterals;

namespace qb::tool {

namespace {

using Names = std::initializer_list<std::pair<const char*, const char16_t*>>;

// The whole string has to match, case included; the scan is linear, which is enough for tables
// this short.
QString lookUp(const QString& english, Names names)
{
    for (const auto& [from, to] : names) {
        if (english == QLatin1StringView(from))
            return QString::fromUtf16(to);
    }
    // A null string marks an unknown text. Callers test isEmpty(), so it counts the same as a
    // deliberately empty translation.
    return QString();
}

// What the reader calls a token.
QString tokenName(const QString& english)
{
    // Keys carry the reader's own quotes, as in "'['", because tokens are cut from its message
    // unchanged.
    return lookUp(english, {{"<uninitialized>", u"ничего"},
                            {"true literal", u"true"},
                            {"false literal", u"false"},
                            {"null literal", u"null"},
                            {"string literal", u"строка"},
                            {"number literal", u"число"},
                            {"'['", u"«[»"},
                            {"'{'", u"«{»"},
                            {"']'", u"«]»"},
                            {"'}'", u"«}»"},
                            {"':'", u"«:»"},
                            {"','", u"«,»"},
                            {"<parse error>", u"ошибка"},
                            {"end of input", u"конец текста"},
                            {"'[', '{', or a literal", u"значение («[», «{», строка, число, "
                                                       u"true, false или null)"},
                            {"unknown token", u"неизвестный знак"}});
}

// Where the reader was: "while parsing …".
QString contextName(const QString& english)
{
    // "value" maps to an empty text on purpose: the message then starts straight with the problem,
    // as it does for an unknown context.
    return lookUp(english, {{"value", u""},
                            {"object key", u"на месте ключа объекта"},
                            {"object separator", u"после ключа объекта"},
                            {"object", u"в объекте"},
                            {"array", u"в массиве"}});
}

// What the lexer found wrong.
QString lexerProblem(const QString& english)
{
    // Matched only at its start, since the code point varies and more words may follow: "invalid
    // string: control character U+000A (LF) must be escaped…" yields U+000A. It has to be tried
    // before the table, which knows fixed texts only.
    static const QRegularExpression control(
        uR"(^invalid string: control character (U\+[0-9A-F]{4}) \(\w+\) must be escaped)"_s);
    if (const auto m = control.match(english); m.hasMatch())
        return u"управляющий символ "_s + m.captured(1) +
               u" в строке должен быть записан как \\u-последовательность"_s;
    return lookUp(english,
                  {{"invalid string: ill-formed UTF-8 byte", u"в строке байт, который не UTF-8"},
                   {"invalid string: missing closing quote", u"строка не закрыта кавычкой"},
                   {"invalid string: '\\u' must be followed by 4 hex digits",
                    u"после «\\u» в строке нужны четыре шестнадцатеричные цифры"},
                   {"invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF",
                    u"за суррогатом U+D800…U+DBFF в строке должен идти U+DC00…U+DFFF"},
                   {"invalid string: surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF",
                    u"суррогат U+DC00…U+DFFF в строке без U+D800…U+DBFF перед ним"},
                   {"invalid string: forbidden character after backslash",
                    u"недопустимый знак после «\\» в строке"},
                   {"invalid number; expected digit after '-'", u"в числе нужна цифра после «-»"},
                   {"invalid number; expected digit after '.'", u"в числе нужна цифра после «.»"},
                   {"invalid number; expected '+', '-', or digit after exponent",
                    u"в числе нужны «+», «-» или цифра после порядка"},
                   {"invalid number; expected digit after exponent sign",
                    u"в числе нужна цифра после знака порядка"},
                   {"invalid literal", u"неизвестное слово (бывают только true, false и null)"},
                   {"invalid BOM; must be 0xEF 0xBB 0xBF if given",
                    u"неверная метка порядка байтов (бывает только EF BB BF)"}});
}

// Gives nothing for an empty read, so that no empty quotes appear in the message.
QString quoted(const QString& read)
{
    return read.isEmpty() ? QString() : u" (прочитано: «"_s + read + u"»)"_s;
}

} // namespace

// Expects `what` without the "[json.exception…]" prefix: both patterns are anchored at the start,
// and a text that fits neither gives just "неверный JSON".
QString russianJsonError(const std::string& what)
{
    const QString text = QString::fromStdString(what);
    static const QRegularExpression overflow(uR"(^number overflow parsing '(.*)'$)"_s);
    if (const auto m = overflow.match(text); m.hasMatch())
        return u"число «"_s + m.captured(1) + u"» вне допустимого диапазона"_s;

    // "syntax error [while parsing CONTEXT ]- PROBLEM[; last read: 'READ'][; expected TOKEN]",
    // PROBLEM being "unexpected TOKEN" or the lexer's own words, which may hold
    // "; expected" themselves: the last read splits them off first.
    static const QRegularExpression syntax(uR"(^syntax error (?:while parsing (.+?) )?- (.*)$)"_s,
                                           QRegularExpression::DotMatchesEverythingOption);
    // The context is matched lazily and ends at the first " - ", so a later one inside the read
    // text stays in the problem. Without a context, capture 1 is empty.
    const auto m = syntax.match(text);
    if (!m.hasMatch())
        return u"неверный JSON"_s;
    QString problem = m.captured(2);
    QString read;
    QString expectedName;
    const QString readMark = u"; last read: '"_s;
    const QString expectedMark = u"; expected "_s;
    if (const qsizetype at = problem.indexOf(readMark); at >= 0) {
        QString rest = problem.mid(at + readMark.size());
        problem.truncate(at);
        // The last mark is taken because the read text comes from the input and may hold the same
        // words. In "invalid literal; last read: '"a" t'; expected ':'" the name becomes "':'" and
        // the read text "a" t with its own quotes.
        const qsizetype expectedAt = rest.lastIndexOf(u"'"_s + expectedMark);
        if (expectedAt >= 0) {
            expectedName = rest.mid(expectedAt + 1 + expectedMark.size());
            // The closing quote is kept here so that the next step strips it alike with and
            // without an expected token.
            rest.truncate(expectedAt + 1);
        }
        read = rest.endsWith(u'\'') ? rest.chopped(1) : rest;
    } else if (const qsizetype e = problem.indexOf(expectedMark); e >= 0) {
        // With no last read the first mark will do: "unexpected ','; expected '}'" splits into
        // "unexpected ','" and "'}'".
        expectedName = problem.mid(e + expectedMark.size());
        problem.truncate(e);
    }
    const QString context = contextName(m.captured(1));
    const QString expected = expectedName.isEmpty() ? QString() : tokenName(expectedName);
    QString said;
    if (problem.startsWith(u"unexpected "_s)) {
        // 11 is the length of "unexpected " with its space.
        const QString found = tokenName(problem.mid(11));
        said = found.isEmpty() ? u"неверный JSON"_s : u"встретилось: "_s + found;
    } else {
        said = lexerProblem(problem);
        if (said.isEmpty())
            said = u"неверный JSON"_s;
        // The read text is added even to the general message, where it is the one clue to the
        // place.
        said += quoted(read);
    }
    if (!context.isEmpty())
        said = context + u' ' + said;
    if (!expected.isEmpty())
        said += u"; ожидалось: "_s + expected;
    // For example, "syntax error while parsing object - unexpected end of input; expected '}'"
    // ends up as "в объекте встретилось: конец текста; ожидалось: «}»".
    return said;
}

} // namespace qb::tool
