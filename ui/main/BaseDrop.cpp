/*
 * Filters the window's drag and drop events, so that a drag is accepted on entry only for a
 * suitable file. The drop checks the file again, asks whether the window is busy, and then emits
 * the path.
 */
#include "ui/main/BaseDrop.h"

#include "ui/dialogs/FolderBrowser.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace qb::ui {

namespace {

// The one local file of a base type the drop carries, or an empty text.
QString droppedBase(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return {};
    const QString path = urls.front().toLocalFile();
    // The first character of each mask is cut off and the rest compared as an ending, in any case:
    // a mask "*.abc" would match "X.ABC".
    bool typed = false;
    for (const QString& mask : AllBaseTypes.split(u';'))
        typed = typed || path.endsWith(QStringView(mask).mid(1), Qt::CaseInsensitive);
    // The name alone is not enough, since a folder may carry the same ending.
    if (!typed || !QFileInfo(path).isFile())
        return {};
    return QDir::toNativeSeparators(path);
}

} // namespace

BaseDrop::BaseDrop(QWidget* window, const QList<QWidget*>& boxes, std::function<bool()> busy)
    : QObject(window), m_window(window), m_busy(std::move(busy))
{
    window->setAcceptDrops(true);
    // A drop over the read-only display boxes would stop at them.
    for (QWidget* box : boxes)
        box->setAcceptDrops(false);
    window->installEventFilter(this);
}

bool BaseDrop::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    if (event->type() == QEvent::DragEnter) {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        if (!droppedBase(enter->mimeData()).isEmpty())
            enter->acceptProposedAction();
        else
            enter->ignore();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = droppedBase(drop->mimeData());
        // Busy is asked only here, as that may change while the drag hovers.
        if (path.isEmpty() || m_busy()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // The zero timer runs from the event loop with its own copy of the path; if this object is
        // destroyed first, nothing is emitted.
        QTimer::singleShot(0, this, [this, path] { emit dropped(path); });
        return true;
    }
    return false;
}

} // namespace qb::ui
