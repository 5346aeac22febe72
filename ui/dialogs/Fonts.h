#pragma once

#include <QFont>
#include <QString>

namespace qb::ui {

// The sans face of the windows. Where the system lacks it (anything but
// Windows), the main window installs substitutes that carry Cyrillic.
inline const QString FaceSans = QStringLiteral("MS Sans Serif");

// `family` at `points`, bold or not.
inline QFont sizedFont(const QString& family, qreal points, bool bold)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace qb::ui
