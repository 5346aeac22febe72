#pragma once

#include <QDialog>
#include <QList>

#include <array>
#include <utility>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace qb::check {
class FoldedQuestions;
struct CollectionBase;
} // namespace qb::check

namespace qb::ui {

class DialogHost;

// The question dialog: adds a question or changes one. The number to work on
// comes in the host's NumSelQuest, the caption in its TitleText. It is left only
// through its two buttons; Esc and the window manager's close do nothing, so a
// stray key never throws away what was typed.
class Form3 : public QDialog
{
    Q_OBJECT
public:
    explicit Form3(DialogHost& host);
    ~Form3() override;

    // 0: the question text; 1..4: the answer boxes.
    QPlainTextEdit* Text1(int index) const { return m_text.at(index); }
    // 1..4: which answer box holds the correct answer.
    QRadioButton* Option1(int index) const { return m_option.at(index); }
    QPushButton* Command1 = nullptr; // store
    QPushButton* Command2 = nullptr; // leave without storing
    // Under the question text: "Такой вопрос уже есть: №N; в базе NAME №M"
    // while another question of the base or of the other bases of its folder
    // has the same folded text, empty otherwise.
    QLabel* lblRepeat = nullptr;

    using OtherRepeats = std::vector<std::pair<const check::CollectionBase*, QList<int>>>;
    // The label's text for the base's other `numbers` and the other bases' ones.
    static QString repeatText(const QList<int>& numbers, const OtherRepeats& elsewhere);

    int correctVersion() const { return CorrectVersion; }

    // The warning shown before storing a question the base already holds under
    // `numbers` (ascending, at least one).
    static QString duplicateMessage(const std::vector<int>& numbers);
    // Numbers whose question, correct answer and other three answers (in any
    // order) all equal the dialog's texts.
    std::vector<int> findDuplicates() const;

public slots:
    void reject() override;

protected:
    // The window manager's close box: "Отмена".
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void Option1_Click(int index);
    void Text1_Change();
    void Text1_GotFocus(int index, Qt::FocusReason reason);
    void Text1_LostFocus(int index, Qt::FocusReason reason);
    void Command1_Click();
    void Command2_Click();
    void storeQuestion();
    void showRepeats();
    void updateBold(int index);
    QString boxText(int index) const;

    DialogHost& m_host;
    qint16 m_number;
    std::array<QPlainTextEdit*, 5> m_text{};
    std::array<QRadioButton*, 5> m_option{}; // [0] unused
    quint8 CorrectVersion = 1;
    int m_focused = -1; // box that has the focus, also while a popup or another window is up
    const check::FoldedQuestions* m_folded = nullptr; // the base's questions, folded
};

} // namespace qb::ui
