#pragma once

#include "ui/dialogs/FixedDialog.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qb::ui {

class DialogHost;

// The information dialog: shows and edits the open base's information record.
// Storing marks the base as changed, refreshes the main window's panel and may
// save at once. It is left only through its two buttons.
class Form4 : public FixedDialog
{
    Q_OBJECT
public:
    explicit Form4(DialogHost& host);
    ~Form4() override;

    // 0 author, 1 description, 2 typist, 3 year, 4 site, 5 version (read-only).
    QLineEdit* Text1(int index) const { return m_text.at(std::size_t(index)); }
    QLabel* Label1(int index) const { return m_label.at(std::size_t(index)); }
    QPushButton* Command1 = nullptr; // store
    QPushButton* Command2 = nullptr; // leave unchanged

private:
    void Text1_Change();
    void Command1_Click();

    DialogHost& m_host;
    std::array<QLineEdit*, 6> m_text{};
    std::array<QLabel*, 6> m_label{};
};

} // namespace qb::ui
