#pragma once

#include <QString>

namespace qb {

// Application name of every settings call and the name quoted in every base file.
inline QString appTitle()
{
    return QStringLiteral("Тривикон! Редактор баз вопросов");
}

constexpr int VersionMajor = 0;
constexpr int VersionMinor = 7;
constexpr int VersionRevision = 2;

} // namespace qb
