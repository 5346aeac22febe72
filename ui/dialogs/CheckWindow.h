#pragma once

#include "base/Parallel.h"
#include "check/BaseCheck.h"

#include <QDialog>
#include <QStringList>

#include <array>
#include <atomic>
#include <vector>

class QLabel;
class QListView;
class QMenu;
class QPushButton;

namespace qb::spell {
class Speller;
} // namespace qb::spell

namespace qb::ui {

class DialogHost;
class EntryListModel;

// "Проверка базы": the checks of qbtool check on the open base, one entry a
// finding; choosing one shows its question in the main window. It stays open
// beside the main window and checks the base again after each change.
// Unknown words are listed at once; their suggestions are made on other
// threads and fill in the entries as they come.
class CheckWindow : public QDialog
{
    Q_OBJECT
public:
    // `speller`: the dialogs' own when not given.
    explicit CheckWindow(DialogHost& host, spell::Speller* speller = nullptr);
    ~CheckWindow() override;

    // Runs the checks on the base as it is now.
    void runChecks();
    const std::vector<check::Finding>& findings() const { return m_findings; }
    // The entry of a finding: "№N: " and the message; a repeat names the other
    // numbers. A finding about the base as a whole has no number.
    static QString entryText(const check::Finding& finding);
    // The entry as shown: an unknown word with its suggestions once they are made.
    QString shownText(int row) const;
    // The menu of a right click at `pos` in the list's viewport; null where it
    // has no entries. The caller owns it.
    QMenu* createContextMenu(const QPoint& pos);
    // True while suggestions are being made.
    bool fillingSuggestions() const { return m_fill.running(); }

    QListView* lstFindings = nullptr;  // "Замечания"
    QLabel* lblCount = nullptr;        // "Замечаний: K"
    QPushButton* cmdRefresh = nullptr; // "Обновить"
    QLabel* lblSpelling = nullptr;     // without dictionaries: what to install

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showFindings(std::vector<check::Finding> findings);
    void baseChanged();
    void chooseRow(int row);
    void addSpelling(check::BaseChecker& checker);
    void addToDictionary(const QString& word);
    void fillSuggestions();
    void redrawEntries();
    void fillEnded();
    void stopFill();

    DialogHost& m_host;
    spell::Speller& m_speller;
    EntryListModel* m_model = nullptr;
    std::vector<check::Finding> m_findings;
    int m_generation = -1;
    bool m_queued = false;

    // Each question's texts at the last check and their unknown words: a check
    // after a change splits only the questions that changed into words.
    struct CheckedWords
    {
        bool held = false;
        std::array<QString, 5> texts;
        QStringList words;
    };
    std::vector<CheckedWords> m_words; // by number
    quint64 m_ownWordsGeneration = 0;

    // The suggestions' fill: one at a time, its own helpers below it. Last, so
    // it ends before what it uses goes.
    std::atomic<bool> m_cancelFill{false};
    bool m_refill = false; // new words came while a fill ran
    BackgroundJob m_fill;
};

} // namespace qb::ui
