#pragma once

#include <QDialog>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;

namespace qb::ui {

class DialogHost;
class EntryListModel;
class SideCommands;

// "Поиск": finds questions whose text or answers hold what the user types, as
// it is typed, and chooses one in the main window. It stays open beside the
// main window and follows its base.
class FindWindow : public QDialog
{
    Q_OBJECT
public:
    explicit FindWindow(DialogHost& host);
    ~FindWindow() override;

    // The found question after (before) the one the main window shows, round
    // to the first (last); chosen there and in the list. False when none.
    bool findNext();
    bool findPrevious();

    // Numbers of the found questions, ascending.
    const std::vector<int>& found() const { return m_found; }

    QLineEdit* txtFind = nullptr;  // "Искать"
    QCheckBox* chkExact = nullptr; // "Точное совпадение"
    QListView* lstFound = nullptr; // "Найденные вопросы"
    QLabel* lblCount = nullptr;    // "Найдено: K"
    // The main window's commands from here, on the chosen result's question.
    SideCommands& commands() { return *m_commands; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void search();
    void searchAgain();
    // The base took a change since the last search.
    bool baseMoved();
    void showFound();
    void chooseRow(int row);
    bool step(bool forward);

    DialogHost& m_host;
    EntryListModel* m_model = nullptr;
    SideCommands* m_commands = nullptr;
    std::vector<int> m_found;
    // What the last search looked for, to narrow the next one to its results.
    QString m_needle;
    bool m_exact = false;
    int m_generation = -1;
    bool m_againQueued = false;
};

} // namespace qb::ui
