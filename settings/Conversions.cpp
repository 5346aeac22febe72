/*
 * Turns setting texts into numbers and flags, each conversion with its own answer to text that is
 * no number.
 */
#include "settings/Conversions.h"

#include "base/mdlData.h"

#include <cmath>

namespace qb {

std::optional<double> strictNumber(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

bool flagTest(const QString& text)
{
    // An empty optional never equals 1.0, so unreadable text is off.
    return strictNumber(text) == 1.0;
}

int checkBoxState(const QString& text)
{
    return flagTest(text) ? 1 : 0;
}

double lenientNumber(const QString& text)
{
    return leadingNumber(text);
}

float floatSetting(const QString& text)
{
    bool ok = false;
    const float value = text.toFloat(&ok);
    // "inf" parses with ok set; the finite check makes it 0.
    return ok && std::isfinite(value) ? value : 0.0f;
}

} // namespace qb
