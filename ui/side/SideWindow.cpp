/*
 * Shared behaviour of the windows beside the main one: the host supplies the owner, the question
 * areas and the switch to another base, and a burst of change notices becomes one deferred look,
 * refreshed through the derived class.
 */
#include "ui/side/SideWindow.h"

#include "ui/dialogs/MessageBox.h"
#include "ui/side/SideHost.h"
#include "ui/side/SidePlacement.h"

#include <QKeyEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace qb::ui {

SideWindow::SideWindow(SideHost& host, const QString& name, const QString& title)
    : QDialog(host.ownerWindow(), Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_host(host)
{
    setObjectName(name);
    setWindowTitle(title);
    setModal(false);
    if (QWidget* owner = host.ownerWindow())
        setWindowIcon(owner->windowIcon());
}

void SideWindow::placeBeside()
{
    // The placement keeps this callback for all the owner's side windows, so it can outlive this
    // one: it captures the host, not `this`, and the host must live as long.
    SideHost& host = m_host;
    placeBesideOwner(this, [&host] { return host.questionAreas(); });
}

void SideWindow::keyPressEvent(QKeyEvent* event)
{
    // QDialog would click its default button on Enter; Escape still reaches it and closes the
    // window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

bool SideWindow::openElsewhere(const QString& name, const QString& path, int n)
{
    const QString what = n > 0
                             ? QString(u"Вопрос №"_s + QString::number(n) + u" — в базе "_s + name)
                             : QString(u"Замечание — о базе "_s + name);
    if (showMessage(this, what + u". Открыть эту базу?"_s, Buttons::YesNo, Icon::Question) !=
        Answer::Yes)
        return false;
    return m_host.openOtherBase(path, n);
}

void SideWindow::followBase()
{
    if (m_followQueued || !isVisible())
        return;
    m_followQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Checked again, as caughtUp() may have cleared the flag during the wait.
        if (m_followQueued && baseMoved())
            catchUp();
        // Cleared last, so followBase() called from within catchUp() queues no second look unless
        // caughtUp() ran first.
        m_followQueued = false;
    });
}

} // namespace qb::ui
