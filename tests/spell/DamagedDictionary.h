#pragma once

// A ru_RU.dic damaged by one NUL byte inside a word («откр\0ыть/LM», 21 bytes),
// beside Debian's own ru_RU.aff: it passes the dictionary gate and loads, but
// Hunspell 1.7.1 throws std::out_of_range from suggest() for a word such as
// «открыла» (it builds the word's forms from the bytes before the NUL).

#include <QDir>
#include <QFile>
#include <QString>

namespace qb::testing {

// Words whose suggestions make Hunspell throw with this dictionary.
inline const QStringList ThrowingWords = {QStringLiteral("открыла"), QStringLiteral("любила")};

// Puts the damaged pair into `folder`; false when a file is missing or cannot be
// written (hunspell-ru not installed).
inline bool makeDamagedDictionary(const QString& folder)
{
    QFile aff(QStringLiteral("/usr/share/hunspell/ru_RU.aff"));
    QFile dic(QStringLiteral(DAMAGED_DIC));
    QFile affOut(QDir(folder).filePath(QStringLiteral("ru_RU.aff")));
    QFile dicOut(QDir(folder).filePath(QStringLiteral("ru_RU.dic")));
    if (!QDir().mkpath(folder) || !aff.open(QIODevice::ReadOnly) ||
        !dic.open(QIODevice::ReadOnly) || !affOut.open(QIODevice::WriteOnly) ||
        !dicOut.open(QIODevice::WriteOnly))
        return false;
    const QByteArray affBytes = aff.readAll(), dicBytes = dic.readAll();
    return dicBytes.contains('\0') && affOut.write(affBytes) == affBytes.size() &&
           dicOut.write(dicBytes) == dicBytes.size();
}

} // namespace qb::testing
