// A base file dropped on the main window opens as a recent-file entry does.

#include "Form1.h"

#include "ui/dialogs/FolderBrowser.h"
#include "ui/main/SaveQuestion.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace qb::ui {

namespace {

// The one local file of a base type the drop carries, or an empty text. Several
// files, folders, pipes and devices, and anything not on this machine are not
// taken.
QString droppedBase(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return {};
    const QString path = urls.front().toLocalFile();
    bool typed = false;
    for (const QString& mask : AllBaseTypes.split(u';'))
        typed = typed || path.endsWith(QStringView(mask).mid(1), Qt::CaseInsensitive);
    if (!typed || !QFileInfo(path).isFile())
        return {};
    return QDir::toNativeSeparators(path);
}

} // namespace

void Form1::takeDrops()
{
    setAcceptDrops(true);
    // A drop over the read-only display boxes would stop at them.
    for (QTextEdit* box : {txtQuestion, txtVersion[0], txtVersion[1], txtVersion[2], txtVersion[3]})
        box->setAcceptDrops(false);
}

void Form1::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedBase(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void Form1::dropEvent(QDropEvent* event)
{
    const QString path = droppedBase(event->mimeData());
    if (path.isEmpty() || m_saving) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The source of the drag waits for the drop to end: the question and the
    // load come after it.
    QTimer::singleShot(0, this, [this, path] {
        if (m_saving || !askToSaveChanges(*this))
            return;
        openFile(path);
    });
}

} // namespace qb::ui
