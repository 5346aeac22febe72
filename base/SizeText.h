#pragma once

#include <QLocale>
#include <QString>

namespace qb {

// "1023 Байт", "1.50 КилоБайт", "2.25 МегаБайт"; from 1073741824 bytes the plain number
// again. Decimals use the locale's separator.
QString SizeText(qint64 bytes, const QLocale& locale = QLocale());

} // namespace qb
