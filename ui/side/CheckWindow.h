#pragma once

#include "base/Parallel.h"
#include "check/BaseCheck.h"
#include "check/Collection.h"
#include "spell/BaseSpelling.h"
#include "ui/side/FindingKinds.h"
#include "ui/side/SideWindow.h"

#include <QHash>
#include <QStringList>

#include <array>
#include <atomic>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListView;
class QMenu;
class QPushButton;

namespace qb::spell {
class Speller;
} // namespace qb::spell

namespace qb::ui {

class EntryListModel;
class SideCommands;

// "Проверка базы": the checks of qbtool check on the open base, one entry a
// finding; choosing one shows its question in the main window. It stays open
// beside the main window and checks the base again after each change.
// Unknown words are listed at once; their suggestions are made on other
// threads and fill in the entries as they come. The main window's commands
// work from here on the chosen entry's question (SideCommands), and each kind
// of finding adds its own actions to the entry's menu (FindingKinds).
class CheckWindow : public SideWindow, private FindingContext
{
    Q_OBJECT
public:
    // `speller`: the dialogs' own when not given.
    explicit CheckWindow(SideHost& host, spell::Speller* speller = nullptr);
    ~CheckWindow() override;

    // Runs the checks on the base as it is now.
    void runChecks();
    // Lists `findings` (withEveryCopy's) instead of the ones listed: the entry
    // that was selected stays so where it is still there, or else the one that
    // followed it, at the same height in the list.
    void takeFindings(std::vector<check::Finding> findings);
    // Every finding, shown or hidden by "Показывать".
    const std::vector<check::Finding>& findings() const { return m_findings; }
    // The finding of a row of the list.
    const check::Finding& shownFinding(int row) const
    {
        return m_findings[std::size_t(m_shown[std::size_t(row)])];
    }
    // The entry of a finding: "№N: " and the message; a repeat names the other
    // numbers, a later copy its first. A finding about the base as a whole has
    // no number.
    // A finding of another base (its file > 0) names it, as do other places
    // in other bases; `files` holds their names by file.
    static QString entryText(const check::Finding& finding, const QStringList& files = {});
    // The entry as shown: an unknown word with its suggestions once they are made.
    QString shownText(int row) const;
    // The menu of a right click at `pos` in the list's viewport; null where it
    // has no entries. The caller owns it.
    QMenu* createContextMenu(const QPoint& pos);
    SideCommands& commands() { return *m_commands; }
    // True while suggestions are being made.
    bool fillingSuggestions() const { return m_fill.running(); }

    QComboBox* cboShow = nullptr;     // "Показывать": findingFilters()
    QCheckBox* chkAllBases = nullptr; // "Все базы папки"
    QListView* lstFindings = nullptr; // "Замечания"
    QLabel* lblCount = nullptr; // "Замечаний: K", "Замечаний: K из M" filtered
    QPushButton* cmdRefresh = nullptr; // "Обновить"
    QLabel* lblSpelling = nullptr;     // without dictionaries: what to install

private:
    // FindingContext
    DialogHost& host() override;
    spell::Speller& speller() override { return m_speller; }
    QWidget* window() override { return this; }
    void choose(int n) override;
    void dropFindings(const std::function<bool(const check::Finding&)>& drop) override;
    void wordAdded(const QString& word) override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void undoAddition();

    // Shows the findings the filter lets through, then selects the first of
    // `candidates` (each a finding or null past the last) that is shown.
    void showFiltered(const std::function<const check::Finding*(std::size_t i)>& candidates);
    void filterChanged();
    // Checked at another state of the base than its own now.
    bool baseMoved() override;
    void catchUp() override { runChecks(); }
    void chooseRow(int row);
    void addSpelling(check::BaseChecker& checker);
    // The folder's other bases (CheckWindowFolder.cpp): each as the next file
    // of `checker` when "Все базы папки" is on, and a finding in one of them
    // chosen by opening it.
    void addFolderBases(check::BaseChecker& checker);
    void folderChanged();
    bool chooseElsewhere(const check::Finding& finding);
    // The unknown words of the bases read anew since they were last looked
    // at, looked at on another thread; the checks run again once they are in.
    void spellFolderBases(std::vector<check::Collection::BasePtr> bases);
    void folderSpellingEnded();
    check::Finding wordFinding(check::Place place, const spell::UnknownWord& word) const;
    void fillSuggestions();
    void redrawEntries();
    void fillEnded();
    void stopFill();

    spell::Speller& m_speller;
    EntryListModel* m_model = nullptr;
    SideCommands* m_commands = nullptr;
    std::vector<check::Finding> m_findings;
    std::vector<int> m_shown; // the findings' indices the filter lets through
    QString m_lastAdded;      // added to the dictionary with nothing done since
    int m_generation = -1;
    // The bases checked with the open one: their names and paths by file
    // (file 0 the open base), and the folder's state they were taken at.
    QStringList m_fileNames;
    QStringList m_filePaths;
    quint64 m_folderGeneration = 0;

    // Each question's texts at the last check and their unknown words: a check
    // after a change splits only the questions that changed into words.
    struct CheckedWords
    {
        bool held = false;
        std::array<QString, 5> texts;
        std::vector<spell::UnknownWord> words;
    };
    std::vector<CheckedWords> m_words; // by number
    quint64 m_ownWordsGeneration = 0;

    // The unknown words of the folder's other bases by path, each of the file
    // as read (`base`) and of the user's words at `generation`.
    struct FolderWords
    {
        check::Collection::BasePtr base;
        quint64 generation = 0;
        std::vector<std::pair<int, std::vector<spell::UnknownWord>>> words; // by number
    };
    QHash<QString, FolderWords> m_folderWords;
    std::vector<FolderWords> m_folderWordsMade; // by the job below, taken once it ends
    std::atomic<bool> m_cancelFolderSpelling{false};
    BackgroundJob m_folderSpelling;

    // The suggestions' fill: one at a time, its own helpers below it. Last, so
    // it ends before what it uses goes.
    std::atomic<bool> m_cancelFill{false};
    bool m_refill = false; // new words came while a fill ran
    BackgroundJob m_fill;
};

} // namespace qb::ui
