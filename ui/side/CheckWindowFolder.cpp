// The check window over the other bases of the open base's folder: each is
// checked as the next file after the open one, repeats across them included,
// and a finding in one of them is chosen by opening that base.

#include "ui/side/BaseWatch.h"
#include "ui/side/CheckWindow.h"
#include "ui/side/SideHost.h"

#include "spell/Speller.h"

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
    const bool spelling = m_speller.isActive();
    const quint64 words = m_speller.ownWordsGeneration();
    std::vector<check::Collection::BasePtr> unspelt;
    QHash<QString, FolderWords> spelt;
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
        if (!spelling)
            continue;
        // Looked at once per file as read and per state of the user's words.
        const auto kept = m_folderWords.constFind(base->path);
        if (kept == m_folderWords.cend() || kept->base != base || kept->generation != words) {
            unspelt.push_back(base);
            continue;
        }
        for (const auto& [n, unknown] : kept->words)
            for (const spell::UnknownWord& word : unknown)
                checker.add(wordFinding({file, n}, word));
        spelt.insert(base->path, *kept);
    }
    // The files gone or read anew leave theirs.
    m_folderWords = std::move(spelt);
    if (!unspelt.empty())
        spellFolderBases(std::move(unspelt));
}

void CheckWindow::spellFolderBases(std::vector<check::Collection::BasePtr> bases)
{
    if (m_folderSpelling.running())
        return; // the checks after it ask again for what is left
    m_cancelFolderSpelling = false;
    m_folderWordsMade.clear();
    const quint64 generation = m_speller.ownWordsGeneration();
    m_folderSpelling.start([this, bases = std::move(bases), generation] {
        for (const check::Collection::BasePtr& base : bases) {
            if (m_cancelFolderSpelling)
                return;
            FolderWords made{base, generation, {}};
            for (const check::CollectionBase::Question& q : base->questions) {
                std::vector<spell::UnknownWord> unknown = spell::unknownWordsOf(q.raw, m_speller);
                if (!unknown.empty())
                    made.words.emplace_back(q.number, std::move(unknown));
            }
            m_folderWordsMade.push_back(std::move(made));
        }
    });
}

void CheckWindow::folderSpellingEnded()
{
    for (FolderWords& made : m_folderWordsMade) {
        const QString path = made.base->path;
        m_folderWords.insert(path, std::move(made));
    }
    m_folderWordsMade.clear();
    // Checked again with them; a base still unlooked at starts the job anew.
    if (isVisible() && chkAllBases->isChecked())
        runChecks();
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
    const int n = finding.place.number;
    if (!openElsewhere(m_fileNames[file], m_filePaths[file], n))
        return false;
    runChecks();
    if (n > 0)
        choose(n);
    return true;
}

} // namespace qb::ui
