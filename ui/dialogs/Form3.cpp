#include "ui/dialogs/Form3.h"

#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/FixedDialog.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/Placement.h"
#include "ui/dialogs/SpellChecking.h"

#include "base/AppInfo.h"
#include "settings/SettingsStore.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

#include "check/BaseCheck.h"
#include "check/Collection.h"
#include "check/FoldedQuestions.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace qb::ui {

namespace {

const QString& correctTip()
{
    static const QString tip = u"Правильный ответ"_s;
    return tip;
}

const QString& variantTip()
{
    static const QString tip = u"Один из вариантов"_s;
    return tip;
}

// What a screen reader calls answer box `index` (1..4): the marked one is the
// correct answer, the others go by their number, as their tooltips cannot
// tell them apart.
QString answerName(int index, bool correct)
{
    return correct ? correctTip() : u"Ответ "_s + QString::number(index);
}

// Every line break (CR LF counts as one) as a space.
QString withoutLineBreaks(QString text)
{
    text.replace(u"\r\n"_s, u" "_s);
    for (QChar& c : text) {
        switch (c.unicode()) {
        case u'\n':
        case u'\r':
        case u'\v':
        case u'\f':
        case 0x85:
        case 0x2028:
        case 0x2029:
            c = u' ';
            break;
        default:
            break;
        }
    }
    return text;
}

// A multi-line box of plain text that reports focus changes and keeps its
// whole-text selection when the focus came with a mouse click (the click itself
// would otherwise put the caret where it landed). The file keeps no line breaks,
// so the box takes none: Enter belongs to the dialog's default button, Enter
// with a modifier does nothing, and pasted or dropped line breaks become spaces
// at once, so that what the user sees is what is saved.
class TextBox : public QPlainTextEdit
{
public:
    explicit TextBox(QWidget* parent) : QPlainTextEdit(parent) {}

    std::function<void(Qt::FocusReason)> focusGained;
    std::function<void(Qt::FocusReason)> focusLost;

    void selectWholeText()
    {
        QTextCursor cursor = textCursor();
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    }

    void selectAfterClick() { m_selectOnRelease = true; }

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        QPlainTextEdit::focusInEvent(e);
        if (focusGained)
            focusGained(e->reason());
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QPlainTextEdit::focusOutEvent(e);
        if (e->reason() != Qt::PopupFocusReason)
            m_selectOnRelease = false;
        if (focusLost)
            focusLost(e->reason());
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            m_selectOnRelease = false;
        QPlainTextEdit::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QPlainTextEdit::mouseReleaseEvent(e);
        if (m_selectOnRelease && e->button() == Qt::LeftButton) {
            m_selectOnRelease = false;
            selectWholeText();
        }
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            if (e->modifiers() & ~Qt::KeypadModifier)
                e->accept(); // no new line, and no press of the button either
            else
                e->ignore(); // the dialog presses its default button
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
    void insertFromMimeData(const QMimeData* source) override
    {
        if (!source->hasText())
            return;
        QMimeData oneLine;
        oneLine.setText(withoutLineBreaks(source->text()));
        QPlainTextEdit::insertFromMimeData(&oneLine);
    }

private:
    bool m_selectOnRelease = false;
};

QFont boxFont()
{
    QFont font(u"Times New Roman"_s);
    font.setPointSize(12);
    return font;
}

} // namespace

Form3::Form3(DialogHost& host)
    : QDialog(host.ownerWindow(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_host(host), m_number(host.NumSelQuest), m_folded(&host.foldedQuestions())
{
    setObjectName(u"Form3"_s);
    if (QWidget* owner = host.ownerWindow())
        setWindowIcon(owner->windowIcon());
    createControls();
    auto* spelling = new SpellChecking(dialogSpeller(host.settings().folder(appTitle())), this);
    for (QPlainTextEdit* box : m_text)
        spelling->attach(box);

    // Load: the texts of the number, empty for a free one.
    const QuestionStore& store = host.store();
    const bool valid = m_number >= 1 && m_number <= MaxQuest;
    m_text[0]->setPlainText(valid ? store.QuestText[m_number] : QString());
    for (int i = 1; i <= 4; ++i)
        m_text[i]->setPlainText(valid ? store.QuestVersions[m_number][i - 1] : QString());

    setWindowTitle(host.TitleText);
    const QString caption = host.TitleText.left(5) + u"ить"_s;
    Command1->setText(caption);
    Command1->setToolTip(caption + u" вопрос"_s);
    // Filling the boxes counted as changes; nothing has been edited yet.
    Command1->setEnabled(false);
    showRepeats();
    CorrectVersion = 1;

    m_text[0]->setFocus(Qt::OtherFocusReason);
    centreOverOwner(this);
}

Form3::~Form3()
{
    // Hiding the window in the base destructor moves the focus; this part of
    // the object is gone by then.
    for (QPlainTextEdit* box : m_text) {
        auto* textBox = static_cast<TextBox*>(box);
        textBox->focusGained = nullptr;
        textBox->focusLost = nullptr;
        disconnect(box, nullptr, this, nullptr);
    }
    for (QRadioButton* option : m_option) {
        if (option)
            disconnect(option, nullptr, this, nullptr);
    }
}

void Form3::createControls()
{
    const QFont font = boxFont();
    auto makeBox = [&](int index, const QString& tip) {
        auto* box = new TextBox(this);
        box->setObjectName(u"Text1_"_s + QString::number(index));
        box->setFont(font);
        box->setToolTip(tip);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setTabChangesFocus(true);
        box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        box->focusGained = [this, index](Qt::FocusReason r) { Text1_GotFocus(index, r); };
        box->focusLost = [this, index](Qt::FocusReason r) { Text1_LostFocus(index, r); };
        connect(box, &QPlainTextEdit::textChanged, this, &Form3::Text1_Change);
        m_text[index] = box;
        return box;
    };

    makeBox(0, u"Текст вопроса"_s)->setFixedSize(560, 96);
    m_text[0]->setAccessibleName(u"Вопрос"_s);
    for (int i = 1; i <= 4; ++i) {
        makeBox(i, i == 1 ? correctTip() : variantTip())->setFixedSize(250, 72);
        m_text[i]->setAccessibleName(answerName(i, i == 1));
    }
    updateBold(1);

    auto* group = new QButtonGroup(this);
    for (int i = 1; i <= 4; ++i) {
        auto* option = new QRadioButton(this);
        option->setObjectName(u"Option1_"_s + QString::number(i));
        // Checked, it marks answer i as the correct one.
        option->setAccessibleName(u"Ответ "_s + QString::number(i) + u" правильный"_s);
        group->addButton(option, i);
        m_option[i] = option;
    }
    m_option[1]->setChecked(true);
    for (int i = 1; i <= 4; ++i) {
        connect(m_option[i], &QRadioButton::toggled, this, [this, i](bool checked) {
            if (checked)
                Option1_Click(i);
        });
        // A click on the answer already chosen is a choice too: it allows storing.
        connect(m_option[i], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
    }

    Command1 = new QPushButton(this);
    Command1->setObjectName(u"Command1"_s);
    Command1->setDefault(true);
    Command1->setMinimumWidth(110);
    connect(Command1, &QPushButton::clicked, this, &Form3::Command1_Click);

    lblRepeat = new QLabel(this);
    lblRepeat->setObjectName(u"lblRepeat"_s);
    lblRepeat->setToolTip(u"Вопрос с тем же текстом, что уже есть в базе"_s);
    QPalette warning = lblRepeat->palette();
    warning.setColor(QPalette::WindowText, Qt::darkRed);
    lblRepeat->setPalette(warning);
    // The same height with or without a warning: the window keeps its size.
    lblRepeat->setFixedHeight(lblRepeat->fontMetrics().height());
    connect(m_text[0], &QPlainTextEdit::textChanged, this, &Form3::showRepeats);
    // Another base of the folder read meanwhile may hold the text too.
    connect(&m_host.folderBases(), &check::Collection::changed, this, &Form3::showRepeats);

    Command2 = new QPushButton(u"Отмена"_s, this);
    Command2->setObjectName(u"Command2"_s);
    Command2->setToolTip(u"Выйти не добавляя вопроса"_s);
    Command2->setMinimumWidth(110);
    connect(Command2, &QPushButton::clicked, this, &Form3::Command2_Click);

    auto* answers = new QGridLayout;
    answers->setHorizontalSpacing(6);
    answers->setVerticalSpacing(8);
    for (int i = 1; i <= 4; ++i) {
        const int row = (i - 1) / 2;
        const int column = ((i - 1) % 2) * 2;
        answers->addWidget(m_option[i], row, column, Qt::AlignVCenter);
        answers->addWidget(m_text[i], row, column + 1);
    }
    answers->setColumnMinimumWidth(2, 0);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addStretch(1);
    buttons->addWidget(Command2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addWidget(m_text[0]);
    layout->addWidget(lblRepeat);
    layout->addLayout(answers);
    layout->addLayout(buttons);
    // Fixed border: the window takes the size its contents need.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(m_text[0], m_text[1]);
    setTabOrder(m_text[1], m_text[2]);
    setTabOrder(m_text[2], m_text[3]);
    setTabOrder(m_text[3], m_text[4]);
    setTabOrder(m_text[4], m_option[1]);
    setTabOrder(m_option[1], Command1);
    setTabOrder(Command1, Command2);
}

QString Form3::boxText(int index) const
{
    // The raw text keeps no-break spaces, which the plain-text view turns into
    // blanks; only the block separators become line feeds again.
    QString text = m_text[index]->document()->toRawText();
    for (QChar& c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QChar(0xfdd0) ||
            c == QChar(0xfdd1))
            c = u'\n';
    }
    return text;
}

void Form3::updateBold(int index)
{
    const bool bold = index == m_focused || (index >= 1 && index == CorrectVersion);
    QFont font = m_text[index]->font();
    if (font.bold() == bold)
        return;
    font.setBold(bold);
    m_text[index]->setFont(font);
}

void Form3::Option1_Click(int index)
{
    const int previous = CorrectVersion;
    CorrectVersion = quint8(index);
    if (previous != index) {
        m_text[previous]->setToolTip(variantTip());
        m_text[previous]->setAccessibleName(answerName(previous, false));
        updateBold(previous);
    }
    m_text[index]->setToolTip(correctTip());
    m_text[index]->setAccessibleName(answerName(index, true));
    updateBold(index);
    Command1->setEnabled(true);
}

void Form3::showRepeats()
{
    if (!lblRepeat)
        return;
    // One look-up in the folded texts a key and one in each other base of the
    // folder: a warning, never a block.
    const QString key = check::foldText(boxText(0));
    QList<int> numbers = m_folded->numbersOf(key);
    numbers.removeOne(m_number);
    const auto elsewhere = m_host.folderBases().repeatsOf(key);
    const QString text = repeatText(numbers, elsewhere);
    if (lblRepeat->text() != text)
        lblRepeat->setText(text);
}

QString Form3::repeatText(const QList<int>& numbers, const OtherRepeats& elsewhere)
{
    if (numbers.isEmpty() && elsewhere.empty())
        return {};
    constexpr int Shown = 5;
    int shown = 0, hidden = 0;
    auto list = [&](const QList<int>& of) {
        QStringList items;
        for (int n : of) {
            if (shown < Shown) {
                items += u'№' + QString::number(n);
                ++shown;
            } else {
                ++hidden;
            }
        }
        return items.join(u", "_s);
    };
    QStringList parts;
    if (!numbers.isEmpty())
        parts += list(numbers);
    for (const auto& [base, there] : elsewhere) {
        const QString items = list(there);
        if (!items.isEmpty())
            parts += u"в базе "_s + base->name + u' ' + items;
    }
    QString text = u"Такой вопрос уже есть: "_s + parts.join(u"; "_s);
    if (hidden > 0)
        text += u" и ещё "_s + QString::number(hidden);
    return text;
}

void Form3::Text1_Change()
{
    if (Command1)
        Command1->setEnabled(true);
}

void Form3::Text1_GotFocus(int index, Qt::FocusReason reason)
{
    // Back from a context menu or another window: the box never lost the focus
    // as far as the user is concerned.
    if (index == m_focused &&
        (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason))
        return;
    m_focused = index;
    updateBold(index);
    auto* box = static_cast<TextBox*>(m_text[index]);
    box->selectWholeText();
    if (reason == Qt::MouseFocusReason)
        box->selectAfterClick();
}

void Form3::Text1_LostFocus(int index, Qt::FocusReason reason)
{
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return;
    if (m_focused == index)
        m_focused = -1;
    updateBold(index);
    // Only the box with the focus shows a selection; it selects all again on return.
    QTextCursor cursor = m_text[index]->textCursor();
    if (cursor.hasSelection()) {
        cursor.clearSelection();
        m_text[index]->setTextCursor(cursor);
    }
}

std::vector<int> Form3::findDuplicates() const
{
    const QuestionStore& store = m_host.store();
    const QString question = boxText(0);
    const QString correct = boxText(CorrectVersion);
    std::vector<QString> others;
    for (int i = 1; i <= 4; ++i) {
        if (i != CorrectVersion)
            others.push_back(boxText(i));
    }

    // Every held number takes part, the one being changed too. Free numbers
    // hold no question, whatever their (empty) texts would match.
    std::vector<int> found;
    for (int n = 1; n <= MaxQuest; ++n) {
        if (!store.isReady(n) || store.QuestText[n] != question)
            continue;
        const auto& answers = store.QuestVersions[n];
        if (answers[0] != correct)
            continue;
        int hits = 2;
        for (const QString& other : others) {
            if (other == answers[1] || other == answers[2] || other == answers[3])
                ++hits;
        }
        if (hits == 5)
            found.push_back(n);
    }
    return found;
}

QString Form3::duplicateMessage(const std::vector<int>& numbers)
{
    QStringList list;
    list.reserve(qsizetype(numbers.size()));
    for (int n : numbers)
        list.append(QString::number(n));
    const QString text = u"Этот вопрос уже есть в базе под номер"_s +
                         (numbers.size() == 1 ? u"ом "_s : u"ами "_s) + list.join(u", "_s) +
                         u" !"_s + u"\r\n"_s + u"Всё равно сохранять ???"_s;
    return text;
}

void Form3::Command1_Click()
{
    const std::vector<int> duplicates = findDuplicates();
    if (!duplicates.empty()) {
        switch (
            showMessage(this, duplicateMessage(duplicates), Buttons::YesNoCancel, Icon::Question)) {
        case Answer::Yes:
            break;
        case Answer::No:
            done(QDialog::Rejected);
            return;
        default: // Cancel: back to the texts
            return;
        }
    }
    storeQuestion();
}

void Form3::storeQuestion()
{
    if (m_number < 1 || m_number > MaxQuest) {
        done(QDialog::Rejected);
        return;
    }
    QuestionStore& store = m_host.store();
    const int n = m_number;
    store.QuestText[n] = boxText(0);
    auto& answers = store.QuestVersions[n];
    answers[0] = boxText(CorrectVersion);
    int next = 1;
    for (int i = 1; i <= 4; ++i) {
        if (i != CorrectVersion)
            answers[next++] = boxText(i);
    }
    if (!store.isReady(n))
        store.setCount(store.count() + 1);
    store.QuestReady[n] = 1;
    m_host.EditBase = true;
    m_host.NumSelQuest = m_number; // the list selects and shows this question
    m_host.ReloadCombo();
    m_host.TestSave();
    done(QDialog::Accepted);
}

void Form3::Command2_Click()
{
    done(QDialog::Rejected);
}

void Form3::reject()
{
    // Esc: the dialog is left through its buttons.
}

void Form3::closeEvent(QCloseEvent* event)
{
    closeLikeButton(event, Command2);
}

} // namespace qb::ui
