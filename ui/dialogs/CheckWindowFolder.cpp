// The check window over the other bases of the open base's folder: each is
// checked as the next file after the open one, repeats across them included,
// and a finding in one of them is chosen by opening that base.

#include "ui/dialogs/BaseWatch.h"
#include "ui/dialogs/CheckWindow.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/MessageBox.h"

#include <QCheckBox>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace qb::ui {

void CheckWindow::addFolderBases(check::BaseChecker& checker)
{
    m_fileNames = QStringList{QString()};
    m_filePaths = QStringList{m_host.BaseName};
    check::Collection& collection = m_host.baseWatch().collection();
    m_folderGeneration = collection.generation();
    if (!chkAllBases->isChecked())
        return;
    // The bases still to be read, or read before the checks were wanted, come
    // with the next change of the folder.
    collection.setExamining(true);
    for (const check::Collection::BasePtr& base : collection.bases()) {
        if (!base->isExamined)
            continue;
        const int file = checker.bases();
        m_fileNames << base->name;
        m_filePaths << base->path;
        checker.take(base->examined);
        // Named once, whatever held of it.
        if (!base->failure.isEmpty())
            checker.add(
                {check::Finding::Unreadable, {file, 0}, u"не читается: "_s + base->failure, {}});
    }
}

void CheckWindow::folderChanged()
{
    if (!isVisible())
        return;
    const bool wanted = chkAllBases->isChecked();
    const check::Collection& collection = m_host.baseWatch().collection();
    // Off, the folder only matters when its findings are listed; on, the
    // checks run again once every base waiting has been read, not per base.
    if (!wanted && m_fileNames.size() <= 1)
        return;
    if (wanted && (!collection.settled() ||
                   (collection.generation() == m_folderGeneration && m_fileNames.size() > 1)))
        return;
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            runChecks();
    });
}

bool CheckWindow::chooseElsewhere(const check::Finding& finding)
{
    const int file = finding.place.file;
    if (file <= 0 || file >= m_filePaths.size())
        return false;
    const QString name = m_fileNames[file];
    const QString path = m_filePaths[file];
    const int n = finding.place.number;
    const QString what = n > 0
                             ? QString(u"Вопрос №"_s + QString::number(n) + u" — в базе "_s + name)
                             : QString(u"Замечание — о базе "_s + name);
    if (showMessage(this, what + u". Открыть эту базу?"_s, Buttons::YesNo, Icon::Question) !=
        Answer::Yes)
        return false;
    if (!m_host.openOtherBase(path, n))
        return false;
    runChecks();
    if (n > 0)
        choose(n);
    return true;
}

} // namespace qb::ui
