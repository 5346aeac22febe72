#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace qb::ui {

class DialogHost;

// The settings dialog: the "Options" flags and the autosave interval as check
// boxes and one text box, kept consistent by coupling rules while the user
// edits. Nothing reaches the store before "Сохранить"; "Отмена" and the close
// box write nothing. Each box reacts to every change of its state, whoever made
// it, and to nothing else, so the rules cascade from box to box.
class Form7 : public QDialog
{
    Q_OBJECT
public:
    explicit Form7(DialogHost& host);
    ~Form7() override;

    // Frames 0..3: at start, at exit, the recent-files list, autosave.
    QGroupBox* Frame1(int index) const { return m_frame.at(index); }
    QCheckBox* Check1(int index) const { return m_check1.at(index); } // at exit
    QCheckBox* Check2(int index) const { return m_check2.at(index); } // at start
    QCheckBox* Check3(int index) const { return m_check3.at(index); } // list on, clear
    QCheckBox* Check4(int index) const { return m_check4.at(index); } // always, timed
    QLineEdit* Text1 = nullptr;                                       // interval, minutes
    QPushButton* Command1 = nullptr;                                  // defaults
    QPushButton* Command2 = nullptr;                                  // save
    QPushButton* Command3 = nullptr;                                  // cancel

    // The tooltip of "Каждые ХХХ минут" for an interval of n minutes; an empty
    // text where the rule leaves the tooltip as it was (a fraction between
    // the ranges).
    static QString intervalTip(double n);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void createControls();
    void loadSettings();
    void EnableSave();
    void Check1_Click(int index, bool checked);
    void Check2_Click(int index, bool checked);
    void Check3_Click(int index, bool checked);
    void Check4_Click(int index, bool checked);
    void Text1_Change();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

    DialogHost& m_host;
    std::array<QGroupBox*, 4> m_frame{};
    std::array<QCheckBox*, 2> m_check1{};
    std::array<QCheckBox*, 2> m_check2{};
    std::array<QCheckBox*, 2> m_check3{};
    std::array<QCheckBox*, 2> m_check4{};
};

} // namespace qb::ui
