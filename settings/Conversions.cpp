#include "settings/Conversions.h"

#include <cmath>

namespace qb {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

bool flagTest(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && value == 1.0;
}

int checkBoxState(const QString& text)
{
    return flagTest(text) ? 1 : 0;
}

double lenientNumber(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        qsizetype fraction = 0;
        qsizetype j = i + 1;
        while (j < n && isDigit(text[j])) {
            ++j;
            ++fraction;
        }
        // "5." still reads as 5; a lone "." is no number.
        if (digits > 0 || fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0)
        return 0.0;
    bool ok = false;
    const double value = QStringView(text).mid(start, i - start).toDouble(&ok);
    return ok ? value : 0.0;
}

float floatSetting(const QString& text)
{
    bool ok = false;
    const float value = text.toFloat(&ok);
    return ok && std::isfinite(value) ? value : 0.0f;
}

} // namespace qb
