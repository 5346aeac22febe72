#pragma once

#include "check/BaseCheck.h"

#include <QDialog>

#include <vector>

class QLabel;
class QListView;
class QPushButton;

namespace qb::ui {

class DialogHost;
class EntryListModel;

// "Проверка базы": the checks of qbtool check on the open base, one entry a
// finding; choosing one shows its question in the main window. It stays open
// beside the main window and checks the base again after each change.
class CheckWindow : public QDialog
{
    Q_OBJECT
public:
    explicit CheckWindow(DialogHost& host);
    ~CheckWindow() override;

    // Runs the checks on the base as it is now.
    void runChecks();
    const std::vector<check::Finding>& findings() const { return m_findings; }
    // The entry of a finding: "№N: " and the message; a repeat names the other
    // numbers. A finding about the base as a whole has no number.
    static QString entryText(const check::Finding& finding);

    QListView* lstFindings = nullptr;  // "Замечания"
    QLabel* lblCount = nullptr;        // "Замечаний: K"
    QPushButton* cmdRefresh = nullptr; // "Обновить"

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showFindings(std::vector<check::Finding> findings);
    void baseChanged();
    void chooseRow(int row);

    DialogHost& m_host;
    EntryListModel* m_model = nullptr;
    std::vector<check::Finding> m_findings;
    int m_generation = -1;
    bool m_queued = false;
};

} // namespace qb::ui
