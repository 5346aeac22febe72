/*
 * Formats a byte count in the largest fitting unit, with two decimals above plain bytes.
 */
#include "SizeText.h"

namespace qb {

QString SizeText(qint64 bytes, const QLocale& locale)
{
    constexpr qint64 Kilo = 1024;
    constexpr qint64 Mega = 1024 * 1024;
    constexpr qint64 Giga = 1024 * 1024 * 1024;
    if (bytes < Kilo || bytes >= Giga)
        return QString::number(bytes) + QStringLiteral(" Байт");

    QLocale plain = locale;
    // Rounding can reach four digits: 1048575 bytes give 1024.00, which a group separator would
    // split.
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    if (bytes < Mega)
        return plain.toString(double(bytes) / Kilo, 'f', 2) + QStringLiteral(" КилоБайт");
    return plain.toString(double(bytes) / Mega, 'f', 2) + QStringLiteral(" МегаБайт");
}

} // namespace qb
