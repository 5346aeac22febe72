#pragma once

#include "check/CollectionSearch.h"
#include "check/FoldedQuestions.h"
#include "check/TextSearch.h"

#include "ui/side/SideWindow.h"

#include <atomic>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTimer;

namespace qb {
class BackgroundJob;
}

namespace qb::ui {

class EntryListModel;
class SideCommands;

// "Поиск": finds questions whose text or answers hold what the user types, as
// it is typed, and chooses one in the main window with its match selected.
// Opened for replacing, it also replaces what it finds. It stays open beside
// the main window and follows its base.
class FindWindow : public SideWindow
{
    Q_OBJECT
public:
    explicit FindWindow(SideHost& host);
    ~FindWindow() override;

    // The found question after (before) the one the main window shows, round
    // to the first (last); chosen there and in the list. False when none.
    bool findNext();
    bool findPrevious();

    // With the replace box and its buttons, or without.
    void showReplace(bool shown);
    bool replaceShown() const { return m_replaceShown; }
    // "Заменить": the match shown in the main window, then the next is shown.
    void replaceOne();
    // "Заменить все": every match of the found questions, as one change.
    void replaceAll();

    // Numbers of the found questions, ascending.
    const std::vector<int>& found() const { return m_search.found(); }
    // "Заменить все"'s replacements are being made ahead of the click.
    bool preparing() const;
    // The last "Заменить все" took replacements prepared ahead.
    bool tookPrepared() const { return m_tookPrepared; }
    // With "Во всех базах папки": what the folder's other bases hold, listed
    // after the open base's.
    const std::vector<check::CollectionHit>& foundElsewhere() const { return m_elsewhere.found; }

    QLineEdit* txtFind = nullptr;         // "Искать"
    QLineEdit* txtReplace = nullptr;      // "Заменить на"
    QCheckBox* chkExact = nullptr;        // "Точное совпадение"
    QCheckBox* chkWholeWord = nullptr;    // "Слово целиком"
    QCheckBox* chkAllBases = nullptr;     // "Во всех базах папки"
    QComboBox* cmbWhere = nullptr;        // "Где искать"
    QPushButton* cmdReplace = nullptr;    // "Заменить"
    QPushButton* cmdReplaceAll = nullptr; // "Заменить все"
    QListView* lstFound = nullptr;        // "Найденные вопросы"
    QLabel* lblCount = nullptr;           // "Найдено: K"
    // The main window's commands from here, on the chosen result's question.
    SideCommands& commands() { return *m_commands; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    check::SearchOptions options() const;
    void search();
    // Follows a change of the base: the same needle over what changed, the
    // entry the user was on kept (or the one after it) at its place in view.
    void catchUp() override;
    // The base took a change since the last search.
    bool baseMoved() override;
    // Caught up with the base: found questions the text can be replaced in.
    bool replaceable();
    void showFound();
    // The folder's other bases searched again, when they are to be; `narrows`:
    // the needle can only find fewer than at the last search.
    void searchElsewhere(bool narrows = false);
    // A question of another base: that base opened, after asking, and the question chosen.
    void chooseElsewhere(const check::CollectionHit& hit);
    QString entryText(int row) const;
    void showCount();
    void chooseRow(int row);
    // Chooses question n in the main window with `span` of it selected.
    void choose(int row, const check::TextSpan& span);
    bool step(bool forward);
    // Puts `replacements` into the base as one change named `caption`, unless
    // a save would not keep them as made; false when nothing was changed.
    bool store(const std::vector<check::Replacement>& replacements, const QString& caption);
    // Makes "Заменить все"'s replacements on another thread while the user
    // looks at the list, for the results and replacement text as they are.
    void prepareReplacements();
    void startPreparation();
    // Those replacements when they were made for exactly what a click now
    // replaces; false when not (not ready, or the base, needle, options or
    // replacement text changed since).
    bool takePrepared(const QString& with, std::vector<check::Replacement>& out, int& count,
                      check::FoldedQuestions::Part& folded);

    EntryListModel* m_model = nullptr;
    QFormLayout* m_boxes = nullptr;
    SideCommands* m_commands = nullptr;
    check::TextSearch m_search;
    check::CollectionFinds m_elsewhere;
    quint64 m_elsewhereGeneration = 0; // of the folder's bases m_elsewhere was found in; 0: none
    QString m_note;                    // after the count: a step round an end, what was replaced
    bool m_replaceShown = false;
    // The match this window last selected in the main window.
    int m_chosen = 0;
    check::TextSpan m_chosenSpan;
    struct Prepared;
    QTimer* m_settle = nullptr;
    BackgroundJob* m_preparation = nullptr;
    std::shared_ptr<Prepared> m_pending;  // what the running preparation fills
    std::shared_ptr<Prepared> m_prepared; // what the last one made
    bool m_tookPrepared = false;
};

} // namespace qb::ui
