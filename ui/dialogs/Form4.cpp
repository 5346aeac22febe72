/*
 * Fills six line boxes from the store's BaseInformation and, when Command1 is pressed, writes the
 * first five back. The Rows table drives both directions: row i gives the caption, the tip and the
 * record field of box i, so loading and storing agree on where a text belongs. Edits stay in the
 * boxes until then, so leaving through Command2 keeps the record as it was. The constructor fills
 * the boxes before it connects their change signals, so loading does not count as an edit.
 */
#include "ui/dialogs/Form4.h"

#include "ui/dialogs/DialogHost.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;

namespace qb::ui {

namespace {

struct Row
{
    const char16_t* caption;
    const char16_t* tip;
    // Index into BaseInformation, kept apart from the row number so that the order on screen need
    // not follow the order of the record.
    InfoField field;
};

// In the order the boxes stand, top to bottom.
constexpr Row Rows[6] = {
    {u"Автор:", u"Автор вопросов", Author},
    {u"Описание:", u"Описание базы вопросов", Description},
    {u"Наборщик:", u"Наборщик базы вопросов", Compositor},
    {u"Год:", u"Год создания вопросов", Year},
    {u"Сайт:", u"Сайт", Site},
    {u"Версия:", u"Версия редактора", Version},
};

} // namespace

Form4::Form4(DialogHost& host) : FixedDialog(host.ownerWindow()), m_host(host)
{
    setObjectName(u"Form4"_s);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    for (int i = 0; i < 6; ++i) {
        auto* box = new QLineEdit(this);
        box->setObjectName(u"Text1_"_s + QString::number(i));
        box->setToolTip(QString::fromUtf16(Rows[i].tip));
        box->setMinimumWidth(320);
        // A file may hold longer texts than a line box takes by default; storing
        // must give back every character it showed.
        box->setMaxLength(std::numeric_limits<int>::max());
        selectAllOnFocus(box);
        auto* label = new QLabel(QString::fromUtf16(Rows[i].caption), this);
        label->setObjectName(u"Label1_"_s + QString::number(i));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(box);
        grid->addWidget(label, i, 0);
        grid->addWidget(box, i, 1);
        m_text[std::size_t(i)] = box;
        m_label[std::size_t(i)] = label;
    }
    // Row 5 is for display only, and Command1_Click stops at row 4 to match; reordering Rows means
    // changing both places.
    m_text[5]->setReadOnly(true);

    Command1 = new QPushButton(u"Сохранить"_s, this);
    Command1->setObjectName(u"Command1"_s);
    Command1->setToolTip(u"Сохранить изменения"_s);
    Command1->setDefault(true);
    Command1->setMinimumWidth(100);
    Command2 = new QPushButton(u"Отмена"_s, this);
    Command2->setObjectName(u"Command2"_s);
    setCloseButton(Command2);
    Command2->setToolTip(u"Выйти без изменений"_s);
    Command2->setMinimumWidth(100);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Load.
    setWindowTitle(u"Информация о "_s + host.BaseNF);
    const QuestionStore& store = host.store();
    for (int i = 0; i < 6; ++i) {
        QLineEdit* box = m_text[std::size_t(i)];
        box->setText(store.BaseInformation[std::size_t(Rows[i].field)]);
        box->setCursorPosition(0); // a long text shows its beginning
    }
    for (QLineEdit* box : m_text)
        connect(box, &QLineEdit::textChanged, this, &Form4::Text1_Change);
    connect(Command1, &QPushButton::clicked, this, &Form4::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // Nothing has been edited yet.
    Command1->setEnabled(false);
    m_text[0]->setFocus(Qt::OtherFocusReason);
}

Form4::~Form4()
{
    // The boxes are children, deleted by the base destructor when this part of the object is
    // already gone; a late textChanged must not reach Text1_Change.
    for (QLineEdit* box : m_text)
        disconnect(box, nullptr, this, nullptr);
}

void Form4::Text1_Change()
{
    // Typing the loaded text back does not disable the button again, as nothing is compared with
    // the store.
    Command1->setEnabled(true);
}

void Form4::Command1_Click()
{
    QuestionStore& store = m_host.store();
    for (int i = 0; i < 5; ++i)
        store.BaseInformation[std::size_t(Rows[i].field)] = m_text[std::size_t(i)]->text();
    // Must follow the loop, as the store holds the new texts only from here on.
    m_host.ZeroInfo = store.informationEmpty();
    m_host.EditBase = true;
    // Both flags are set before these host calls, so the refresh and a possible save find the new
    // state.
    m_host.BaseInfo();
    m_host.TestSave();
    done(QDialog::Accepted);
}

} // namespace qb::ui
