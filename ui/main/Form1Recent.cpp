// The recent-files list of the "Файл" menu.

#include "Form1.h"

#include "ui/dialogs/FolderBrowser.h"
#include "ui/main/BaseHistory.h"
#include "ui/main/RecentMenu.h"
#include "ui/main/SaveQuestion.h"

#include "base/FileName.h"
#include "settings/RecentFiles.h"
#include "widgets/Marquee.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace qb::ui {

namespace {

bool isSeparator(QChar c)
{
    return c == QDir::separator() || c == u'/';
}

// The part after the last separator; a separator in the last position does not
// count. A path without one is its own file name.
QString fileNamePart(const QString& path)
{
    for (qsizetype k = path.size() - 2; k >= 0; --k) {
        if (isSeparator(path[k]))
            return path.mid(k + 1);
    }
    return path;
}

} // namespace

void Form1::AddFile()
{
    m_recent->add(BaseName);
}

void Form1::hideRecentFiles()
{
    m_recent->hide();
}

void Form1::mnuFileFile_Click(int i)
{
    if (i < 1 || i > RecentFiles::Size)
        return;
    // Unsaved changes are never dropped without a question.
    if (!askToSaveChanges(*this))
        return;
    openFile(m_recent->path(i));
}

bool Form1::openOtherBase(const QString& path, int n)
{
    if (!askToSaveChanges(*this))
        return false;
    openFile(path);
    if (!samePath(BaseName, path))
        return false;
    chooseQuestion(n);
    return true;
}

void Form1::openFile(const QString& path)
{
    // What is no base at all (a FIFO, a device, a folder, a file larger than any
    // base, a name the system cannot be given) is refused before the base being
    // edited is touched: it stays, unsaved changes and all.
    if (const std::optional<Failure> refused = BaseFile::refusedPath(path)) {
        report(*refused);
        return;
    }
    BaseName = path;
    BaseNF = fileNamePart(BaseName);
    LoadBase();

    // Only a file read to its end stays open. One that failed part-way holds
    // part of its questions (or, after a read failure, none of them flagged):
    // bound to its name, the next save would write the rest of it away.
    bool kept = false;
    if (m_lastLoad.whole()) {
        BaseInfo();
        kept = m_InfoOk;
    }
    if (!kept) {
        BaseNF.clear();
        BaseName.clear();
        Marquee1->setCaption(QString());
    }
    SaveBase = true;
    m_history->restart();
    ReloadCombo();
    if (kept)
        AddFile();
}

} // namespace qb::ui
