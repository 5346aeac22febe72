#include "AppIcon.h"

#include <QGuiApplication>

#include <iterator>

namespace qb {

// The icon from pictures of fixed sizes rendered at build time, for a Qt
// without its SVG module.

namespace {
constexpr int Sizes[] = {16, 24, 32, 48, 64, 128, 256};

QString picture(int size)
{
    return QStringLiteral(":/qbedit/qbedit-%1.png").arg(size);
}
} // namespace

QPixmap appPixmap(int size)
{
    // The smallest picture at least as large, scaled down: sharp at any density.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const int pixels = qMax(1, qRound(size * ratio));
    int source = Sizes[std::size(Sizes) - 1];
    for (const int s : Sizes) {
        if (s >= pixels) {
            source = s;
            break;
        }
    }
    QPixmap pixmap(picture(source));
    if (pixmap.isNull()) {
        pixmap = QPixmap(pixels, pixels);
        pixmap.fill(Qt::transparent);
    } else if (pixmap.width() != pixels) {
        pixmap = pixmap.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QIcon appIcon()
{
    QIcon icon;
    for (const int size : Sizes)
        icon.addPixmap(appPixmap(size));
    return icon;
}

} // namespace qb
