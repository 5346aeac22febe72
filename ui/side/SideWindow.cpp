#include "ui/side/SideWindow.h"

#include "ui/dialogs/MessageBox.h"
#include "ui/side/SideHost.h"
#include "ui/side/SidePlacement.h"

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
    SideHost& host = m_host;
    placeBesideOwner(this, [&host] { return host.questionAreas(); });
}

bool SideWindow::openElsewhere(const QString& what, const QString& path, int n)
{
    if (showMessage(this, what + u". Открыть эту базу?"_s, Buttons::YesNo, Icon::Question) !=
        Answer::Yes)
        return false;
    return m_host.openOtherBase(path, n);
}

} // namespace qb::ui
