#pragma once

#include <QIcon>
#include <QPixmap>

namespace qb {

// The program's icon, drawn from its SVG at whatever size is asked for.
QIcon appIcon();
// The icon as a square picture of `size` pixels (device-independent).
QPixmap appPixmap(int size);

} // namespace qb
