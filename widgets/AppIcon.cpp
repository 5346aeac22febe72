#include "AppIcon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace qb {

namespace {
const QString& iconSource()
{
    static const QString path = QStringLiteral(":/qbedit/qbedit.svg");
    return path;
}
} // namespace

QPixmap appPixmap(int size)
{
    // Rendered for the screen's pixel density, so the picture stays sharp.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const int pixels = qMax(1, qRound(size * ratio));
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(iconSource());
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter);
    }
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QIcon appIcon()
{
    // Pixmaps of the usual sizes: no dependence on the icon engine plugins.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(appPixmap(size));
    return icon;
}

} // namespace qb
