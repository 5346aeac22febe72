/*
 * Shows the program settings as check boxes and one interval field, keeps contradictory choices
 * from standing together, and writes them back only on save. The constructor builds and connects
 * the controls first and loads the stored values afterwards, so loading passes through the same
 * reactions as a user's click. Those reactions switch other boxes, which may trigger further
 * reactions, and they enable the save button. The interval box lies inside the caption of its
 * check box, and its text is forced into range on each change. Cancelling needs no undo, since the
 * settings store is untouched until the save button is pressed.
 */
#include "ui/dialogs/Form7.h"

#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/FixedDialog.h"
#include "ui/dialogs/Placement.h"

#include "settings/Conversions.h"
#include "settings/RecentFiles.h"
#include "settings/SettingsKeys.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <QValidator>

using namespace Qt::StringLiterals;

namespace qb::ui {

namespace {

// Both ends are allowed: Text1_Change turns 0 into 1 and 61 into 60.
constexpr int IntervalMin = 1;
constexpr int IntervalMax = 60;
constexpr int IntervalTyped = 2; // characters the user may type

// Limits what the user types, not what the dialog sets: a stored text longer
// than two characters must reach the interval rule whole ("100" becomes "60",
// not "10"), and the user may still shorten it.
class TypingLimit : public QValidator
{
public:
    // The edit is also the parent, so the validator is deleted with it and m_edit cannot outlive
    // its target.
    TypingLimit(QLineEdit* edit) : QValidator(edit), m_edit(edit) {}

    State validate(QString& input, int&) const override
    {
        if (input.size() > IntervalTyped && input.size() >= m_edit->text().size())
            return Invalid;
        // Texts of one or two characters pass whatever they contain, letters included; the value
        // itself is judged in Text1_Change.
        return Acceptable;
    }

private:
    QLineEdit* m_edit;
};

// "Каждые ХХХ минут" with the interval box laid over the placeholder, so that
// the row reads as one caption with the number in it.
class IntervalCheckBox : public QCheckBox
{
public:
    // Must match the characters in the caption exactly, because placeEditor searches for it and
    // takes the field's width from it.
    static constexpr char16_t placeholder[] = u"ХХХ";

    IntervalCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {}

    // The editor has to be a child of this box, since placeEditor gives it coordinates relative to
    // the box.
    void setEditor(QLineEdit* editor)
    {
        m_editor = editor;
        placeEditor();
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QCheckBox::resizeEvent(e);
        placeEditor();
    }
    void changeEvent(QEvent* e) override
    {
        QCheckBox::changeEvent(e);
        // A new font or style moves the caption text without necessarily resizing the box, so the
        // resize handler alone would leave the field off its gap.
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            placeEditor();
    }

private:
    void placeEditor()
    {
        // Resize and change events can arrive before setEditor has been called.
        if (!m_editor)
            return;
        QStyleOptionButton option;
        initStyleOption(&option);
        const QRect contents = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
        const QString caption = text();
        const QString mark = QString::fromUtf16(placeholder);
        // For "Каждые ХХХ минут" this is 7, so the field starts after the width of "Каждые " with
        // its space. A caption without the placeholder gives -1, raised to 0, which puts the field
        // at the start of the text.
        const qsizetype at = qMax<qsizetype>(0, caption.indexOf(mark));
        const QFontMetrics metrics(font());
        // Two pixels more than the font height; the field is then centred vertically on the
        // caption.
        const int height = metrics.height() + 2;
        m_editor->setGeometry(contents.left() + metrics.horizontalAdvance(caption.left(at)),
                              contents.top() + (contents.height() - height) / 2,
                              metrics.horizontalAdvance(mark), height);
        m_editor->raise();
    }

    // Not owned through this pointer; null until setEditor is called.
    QLineEdit* m_editor = nullptr;
};

QString flagText(const QCheckBox* box)
{
    return box->isChecked() ? u"1"_s : u"0"_s;
}

} // namespace

Form7::Form7(DialogHost& host) : QDialog(host.ownerWindow(), ClosableDialogFlags), m_host(host)
{
    setObjectName(u"Form7"_s);
    setWindowTitle(u"Настройки"_s);
    // Must precede loadSettings, which fills the boxes and relies on their connections to apply
    // the rules between them.
    createControls();
    loadSettings();
    centreOverOwner(this);
}

Form7::~Form7()
{
    // The base destructor deletes the boxes; none of their reactions may run then.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
}

void Form7::createControls()
{
    const QString frameNames[4] = {u"При запуске"_s, u"При выходе"_s, u"Список фалов"_s,
                                   u"Автосохранение"_s};
    for (int i = 0; i < 4; ++i) {
        m_frame[i] = new QGroupBox(frameNames[i], this);
        m_frame[i]->setObjectName(u"Frame1_"_s + QString::number(i));
    }

    // Names the box, gives it its tooltip and appends it to its frame. The frame's layout is
    // created with its first box; the cast holds because a frame gets no layout from anywhere
    // else.
    auto makeBox = [this](QCheckBox* box, const QString& name, int index, const QString& tip,
                          QGroupBox* frame) {
        box->setObjectName(name + u'_' + QString::number(index));
        box->setToolTip(tip);
        auto* layout = static_cast<QVBoxLayout*>(frame->layout());
        if (!layout)
            layout = new QVBoxLayout(frame);
        layout->addWidget(box);
        return box;
    };
    auto box = [&](const QString& caption, const QString& name, int index, const QString& tip,
                   QGroupBox* frame) {
        return makeBox(new QCheckBox(caption, frame), name, index, tip, frame);
    };

    m_check2[0] = box(u"Расположить по центру"_s, u"Check2"_s, 0,
                      u"При запуске распологать по центру экрана"_s, m_frame[0]);
    m_check2[1] = box(u"Загрузить последний файл"_s, u"Check2"_s, 1,
                      u"При запуске загрузить последний просмотренный файл"_s, m_frame[0]);
    m_check1[0] = box(u"Запомнить позицию"_s, u"Check1"_s, 0,
                      u"При выходе запоминать позицию на экране"_s, m_frame[1]);
    m_check1[1] = box(u"Запомнить папку"_s, u"Check1"_s, 1,
                      u"Запоминать текущую папку при выходе"_s, m_frame[1]);
    m_check3[0] = box(u"Выключен"_s, u"Check3"_s, 0,
                      u"Включить/выключить сохранение просмотренных файлов"_s, m_frame[2]);
    m_check3[1] =
        box(u"Очистить"_s, u"Check3"_s, 1,
            u"При нажатии кнопки сохранить очистить список просмотренных файлов"_s, m_frame[2]);
    m_check4[0] =
        box(u"Всегда"_s, u"Check4"_s, 0, u"Сохранять файл после каждого изменения"_s, m_frame[3]);
    auto* timed = new IntervalCheckBox(u"Каждые ХХХ минут"_s, m_frame[3]);
    // The tooltip is left empty because Text1_Change sets it from the interval.
    m_check4[1] = makeBox(timed, u"Check4"_s, 1, QString(), m_frame[3]);
    // Its caption holds a placeholder under the interval box; read aloud it says nothing.
    m_check4[1]->setAccessibleName(u"Сохранять через заданное число минут"_s);

    Text1 = new QLineEdit(u"Text"_s, timed);
    Text1->setObjectName(u"Text1"_s);
    Text1->setToolTip(u"Интервал в минутах"_s);
    Text1->setAccessibleName(u"Интервал автосохранения в минутах"_s);
    // Matches the still unchecked timed box. If that box stays off while loading, no toggle fires
    // and Check4_Click never runs, so this initial state has to be right already.
    Text1->setEnabled(false);
    Text1->setValidator(new TypingLimit(Text1));
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setFrame(false);
    Text1->setTextMargins(0, 0, 0, 0);
    // The field takes the button colour as its background in each of the three colour groups, so
    // it blends into the caption when enabled, disabled or in an inactive window.
    QPalette palette = Text1->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Button));
    Text1->setPalette(palette);
    timed->setEditor(Text1);

    Command2 = new QPushButton(u"Сохранить"_s, this);
    Command2->setObjectName(u"Command2"_s);
    Command2->setToolTip(u"Сохранить настройки"_s);
    Command2->setDefault(true);
    Command2->setEnabled(false);
    Command1 = new QPushButton(u"Настройки по умолчанию"_s, this);
    Command1->setObjectName(u"Command1"_s);
    Command1->setToolTip(u"Сбросить все настройки по умолчанию"_s);
    Command3 = new QPushButton(u"Отмена"_s, this);
    Command3->setObjectName(u"Command3"_s);
    Command3->setToolTip(u"Выход без сохранения"_s);

    // toggled, unlike clicked, also fires for setChecked, so loading and the defaults button obey
    // the same rules. It fires only on a real change, which ends the chains of boxes switching
    // each other.
    for (int i = 0; i < 2; ++i) {
        connect(m_check1[i], &QCheckBox::toggled, this, [this, i](bool c) { Check1_Click(i, c); });
        connect(m_check2[i], &QCheckBox::toggled, this, [this, i](bool c) { Check2_Click(i, c); });
        connect(m_check3[i], &QCheckBox::toggled, this, [this, i](bool c) { Check3_Click(i, c); });
        connect(m_check4[i], &QCheckBox::toggled, this, [this, i](bool c) { Check4_Click(i, c); });
    }
    connect(Text1, &QLineEdit::textChanged, this, &Form7::Text1_Change);
    connect(Command1, &QPushButton::clicked, this, &Form7::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form7::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form7::Command3_Click);

    auto* frames = new QGridLayout;
    frames->setSpacing(8);
    for (int i = 0; i < 4; ++i)
        frames->addWidget(m_frame[i], i / 2, i % 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command2);
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addStretch(1);
    buttons->addWidget(Command3);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addLayout(frames);
    layout->addLayout(buttons);
    // Fixed border: the window takes the size its contents need.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QWidget* order[] = {m_check2[0], m_check2[1], m_check1[0], m_check1[1],
                        m_check3[0], m_check3[1], m_check4[0], m_check4[1],
                        Text1,       Command2,    Command1,    Command3};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // A box, not a button, has the focus at first: Enter then means the
    // default button, which has nothing to save yet.
    m_check2[0]->setFocus(Qt::OtherFocusReason);
}

// The order of loading decides between conflicting stored flags, as the later one wins. With
// SavePosition and Centered both set, checking the second clears the first. With LoadLastFile set
// but FileList not, the list is switched on and then off again, which clears LoadLastFile and
// ticks the clearing box.
void Form7::loadSettings()
{
    if (QWidget* owner = m_host.ownerWindow())
        setWindowIcon(owner->windowIcon());

    const SettingsStore& s = m_host.settings();
    auto load = [&s](QCheckBox* box, const keys::Key& key) { box->setChecked(keys::flag(s, key)); };
    load(m_check1[0], keys::SavePosition);
    load(m_check1[1], keys::SavePath);
    load(m_check2[0], keys::Centered);
    load(m_check2[1], keys::LoadLastFile);
    load(m_check3[0], keys::FileList);

    const QString interval = keys::read(s, keys::Interval);
    // A stored text equal to the box's initial one would change nothing and
    // skip the rule; it still has to be corrected and given its tooltip.
    const bool unchanged = Text1->text() == interval;
    Text1->setText(interval);
    if (unchanged)
        Text1_Change();

    load(m_check4[0], keys::AlwaysSave);
    load(m_check4[1], keys::TimeSave);

    // A freshly opened dialog has nothing to save.
    Command2->setEnabled(false);
}

// Works one way: setting a box back to its stored state does not disable the button again.
void Form7::EnableSave()
{
    Command2->setEnabled(true);
}

// Remembering the position and centring at startup exclude each other, though both may be off. The
// nested Check2_Click gets false and stops after enabling the save button.
void Form7::Check1_Click(int index, bool checked)
{
    EnableSave();
    if (index == 0 && checked)
        m_check2[0]->setChecked(false);
}

void Form7::Check2_Click(int index, bool checked)
{
    EnableSave();
    if (!checked)
        return;
    // Centring drops the remembered position; loading the last file needs the recent list, so that
    // is switched on.
    if (index == 0)
        m_check1[0]->setChecked(false);
    else
        m_check3[0]->setChecked(true);
}

// Index 0 switches the recent list, index 1 its clearing. Switching the list off ticks the
// clearing and drops loading the last file. Switching it on again leaves the clearing ticked, so a
// save would still empty the list unless the user unticks it.
void Form7::Check3_Click(int index, bool checked)
{
    EnableSave();
    if (index == 1) {
        // While the list is off its clearing stays scheduled.
        if (!m_check3[0]->isChecked())
            m_check3[1]->setChecked(true);
        return;
    }
    if (checked) {
        m_check3[0]->setText(u"Включен"_s);
    } else {
        m_check3[0]->setText(u"Выключен"_s);
        m_check3[1]->setChecked(true);
        m_check2[1]->setChecked(false);
    }
}

// The two autosave modes exclude each other, but both may be off.
void Form7::Check4_Click(int index, bool checked)
{
    EnableSave();
    if (checked)
        m_check4[1 - index]->setChecked(false);
    // Reads the timed box itself, because this call may come from the other one.
    Text1->setEnabled(m_check4[1]->isChecked());
}

// Picks the Russian word ending for the number: 21 gives "минуту", 22 "минуты", 25 "минут". Every
// whole number from 1 to 60 has a text; a fraction between the ranges, such as 4.5, gives an empty
// string, and the caller then keeps the previous tooltip.
QString Form7::intervalTip(double n)
{
    if (n == 1)
        return u"Сохранять файл раз в минуту"_s;
    auto in = [n](double from, double to) { return n >= from && n <= to; };
    QString ending;
    if (in(2, 4) || in(22, 24) || in(32, 34) || in(42, 44) || in(52, 54))
        ending = u" минуты"_s;
    else if (in(5, 20) || in(25, 30) || in(35, 40) || in(45, 50) || in(55, 60))
        ending = u" минут"_s;
    else if (n == 21 || n == 31 || n == 41 || n == 51)
        ending = u" минуту"_s;
    else
        return QString();
    return u"Сохранять файл раз в "_s + QString::number(n) + ending;
}

void Form7::Text1_Change()
{
    EnableSave();
    const double n = lenientNumber(Text1->text());
    // Each correction changes the text, which runs this rule again for it. The
    // corrected text is selected: the next digit typed replaces it instead of
    // joining it ("1" and a typed 7 would read 17).
    if (n < IntervalMin || n > IntervalMax) {
        Text1->setText(QString::number(n < IntervalMin ? IntervalMin : IntervalMax));
        Text1->selectAll();
        // n still holds the rejected number, while the nested run has already set the tooltip for
        // the corrected one.
        return;
    }
    const QString tip = intervalTip(n);
    if (!tip.isEmpty())
        m_check4[1]->setToolTip(tip);
}

void Form7::Command1_Click()
{
    // Needed on its own: if every control already shows its default, no change signal fires to
    // enable the button.
    EnableSave();
    m_check1[0]->setChecked(false);
    m_check1[1]->setChecked(true);
    m_check2[0]->setChecked(true);
    m_check2[1]->setChecked(false);
    m_check3[0]->setChecked(true);
    // Has to follow the line that switches the list on; with the list off, Check3_Click would tick
    // this box again at once.
    m_check3[1]->setChecked(false);
    m_check4[0]->setChecked(false);
    m_check4[1]->setChecked(true);
    // The interval default comes from the settings keys, whereas the box states above are written
    // out here.
    Text1->setText(keys::defaultOf(keys::Interval));
}

void Form7::Command2_Click()
{
    SettingsStore& s = m_host.settings();
    keys::write(s, keys::SavePosition, flagText(m_check1[0]));
    keys::write(s, keys::SavePath, flagText(m_check1[1]));
    keys::write(s, keys::Centered, flagText(m_check2[0]));
    keys::write(s, keys::LoadLastFile, flagText(m_check2[1]));
    keys::write(s, keys::FileList, flagText(m_check3[0]));
    // Stored even when timed saving is off. The range needs no check here, as Text1_Change has
    // already replaced a number outside it.
    keys::write(s, keys::Interval, Text1->text());
    keys::write(s, keys::AlwaysSave, flagText(m_check4[0]));
    keys::write(s, keys::TimeSave, flagText(m_check4[1]));
    // Clearing is a one-time action with no key of its own, so it is carried out here and not
    // stored; leaving by "Отмена" keeps the list.
    if (m_check3[1]->isChecked()) {
        RecentFiles(s).clear();
        m_host.hideRecentFiles();
    }
    done(QDialog::Accepted);
}

void Form7::Command3_Click()
{
    done(QDialog::Rejected);
}

void Form7::keyPressEvent(QKeyEvent* e)
{
    // No button answers Esc; only "Отмена" and the close box leave unsaved.
    if (e->matches(QKeySequence::Cancel)) {
        // QDialog would reject the dialog on this key, so the event stops here; other keys, Enter
        // among them, go on to it.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace qb::ui
