// The main window's controls and menus, and what each of them runs.

#include "Form1.h"
#include "MenuItem.h"
#include "RecentMenu.h"

#include "ui/dialogs/Fonts.h"

#include "widgets/Marquee.h"

#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace qb::ui {

namespace {

// Where the system lacks the window's faces (anything but Windows), the
// substitutes must carry Cyrillic; the first one installed is taken.
void installFaceSubstitutes()
{
    // The lambda runs only when the static is first initialised, so the substitutes are added once
    // per process however often the controls are built.
    static const bool once = [] {
        QFont::insertSubstitutions(FaceSans, {u"Microsoft Sans Serif"_s, u"Tahoma"_s, u"Arial"_s,
                                              u"Liberation Sans"_s, u"DejaVu Sans"_s});
        return true;
    }();
    Q_UNUSED(once);
}

// Ctrl+C is the count tool's shortcut, but a text box with a selection keeps
// it for copying: the box takes the key before the menu's shortcut does.
class CopyBeforeShortcut : public QObject
{
public:
    // The box is also the parent, so the filter is deleted together with it and needs no other
    // owner.
    explicit CopyBeforeShortcut(QTextEdit* box) : QObject(box), m_box(box)
    {
        box->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Qt offers a key to the focused widget as ShortcutOverride before it looks for a
        // shortcut. Accepting it makes the key arrive as an ordinary key press, which the box
        // answers by copying. Without a selection the filter leaves the event as it is.
        if (watched == m_box && e->type() == QEvent::ShortcutOverride &&
            static_cast<QKeyEvent*>(e)->matches(QKeySequence::Copy) &&
            m_box->textCursor().hasSelection())
            e->accept();
        // The event is only marked, not consumed; the box still receives it.
        return false;
    }

private:
    QTextEdit* m_box;
};

// A read-only text box that reads like a label: no frame, button-face
// background, centred text, always a vertical scroll bar.
QTextEdit* displayBox(QWidget* parent, const QString& name, const QString& tip, bool bold)
{
    auto* t = new QTextEdit(parent);
    t->setObjectName(name);
    t->setToolTip(tip);
    t->setReadOnly(true);
    t->setAcceptRichText(false);
    t->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    new CopyBeforeShortcut(t);
    t->setFrameShape(QFrame::NoFrame);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setLineWrapMode(QTextEdit::WidgetWidth);
    t->setFont(sizedFont(FaceSans, 9.75, bold));
    QPalette p = t->palette();
    // A text box paints its background with the Base role, so this role takes the button colour to
    // blend with the window.
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    t->setPalette(p);
    // Whoever fills the box (setPlainText, clear), its paragraphs stay centred:
    // every new text gets the alignment again.
    t->setUndoRedoEnabled(false);
    QObject::connect(t, &QTextEdit::textChanged, t, [t] {
        QTextDocument* doc = t->document();
        // The merge below changes the document and so raises textChanged again; the second pass
        // finds the first paragraph centred and stops here. Without this test the handler would
        // keep calling itself. Only the first paragraph is examined, which is enough when the
        // whole text is replaced at once.
        if (doc->isEmpty() || doc->firstBlock().blockFormat().alignment() == Qt::AlignHCenter)
            return;
        QTextCursor all(doc);
        all.select(QTextCursor::Document);
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        // Merging sets the alignment alone and keeps the other paragraph properties.
        all.mergeBlockFormat(centred);
    });
    return t;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption,
                    const QString& tip)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    // Every button made here starts disabled and stays so until its state is set elsewhere.
    b->setEnabled(false);
    return b;
}

// One pixel of a system colour across the window.
QFrame* line(QWidget* parent, const QString& name, QPalette::ColorRole role)
{
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFixedHeight(1);
    // Without this a plain child widget does not fill its own background, and the colour set below
    // would not be seen.
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, p.color(role));
    f->setPalette(p);
    return f;
}

QAction* item(QMenu* menu, const QString& name, const QString& caption,
              const QKeySequence& shortcut = {})
{
    // An absent shortcut becomes an empty list, not a list holding one empty key sequence.
    return menuItem(menu, name, caption,
                    shortcut.isEmpty() ? QList<QKeySequence>() : QList{shortcut});
}

QAction* separator(QMenu* menu, const QString& name)
{
    QAction* a = menu->addSeparator();
    a->setObjectName(name);
    return a;
}

// Keeps the information button on the top edge of its frame, where a frame
// caption would stand.
class TopEdgeKeeper : public QObject
{
public:
    // The frame owns the keeper. Frame and button must have the same parent, because place() uses
    // the frame's position directly as coordinates for the button.
    TopEdgeKeeper(QWidget* frame, QWidget* button)
        : QObject(frame), m_frame(frame), m_button(button)
    {
        frame->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The button is in no layout, so nothing else moves it when the layout shifts or resizes
        // the frame.
        if (watched == m_frame && (e->type() == QEvent::Resize || e->type() == QEvent::Move))
            place();
        return false;
    }
    void place()
    {
        // The button's middle lies on the frame's top edge. With a button 24 high and the frame at
        // y 12, the button covers y 0 to 24, half of it above the frame.
        const QSize s = m_button->sizeHint();
        m_button->setGeometry(m_frame->x() + 10, m_frame->y() - s.height() / 2, s.width(),
                              s.height());
        // The two are overlapping siblings, so the button has to lie above the frame to be seen
        // and clicked over its full height.
        m_button->raise();
    }

private:
    QWidget* m_frame;
    QWidget* m_button;
};

} // namespace

// Builds the window's content from top to bottom: two thin lines, the question buttons and list
// beside the information panel, then the question display. connectCommands and takeDrops use the
// widgets made here, so this has to run before them.
void Form1::buildControls()
{
    installFaceSubstitutes();
    // Child widgets inherit this font unless they set their own, as the display boxes and the
    // marquees do.
    setFont(sizedFont(FaceSans, 8.25, false));

    auto* central = new QWidget(this);
    central->setObjectName(u"central"_s);
    setCentralWidget(central);
    auto* root = new QVBoxLayout(central);
    root->setContentsMargins(0, 0, 0, 6);
    root->setSpacing(0);

    // With no spacing between them, the dark line and the light one below it read as a single
    // engraved groove.
    Line1 = line(central, u"Line1"_s, QPalette::Dark);
    Line2 = line(central, u"Line2"_s, QPalette::Light);
    root->addWidget(Line1);
    root->addWidget(Line2);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(6, 4, 6, 0);
    body->setSpacing(6);
    root->addLayout(body);

    // Question buttons and the list.
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    body->addLayout(top);
    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    top->addLayout(left);

    Frame2 = new QGroupBox(u"Вопрос"_s, central);
    Frame2->setObjectName(u"Frame2"_s);
    auto* buttons = new QGridLayout(Frame2);
    buttons->setContentsMargins(6, 6, 6, 6);
    buttons->setSpacing(6);
    cmdNewQuest = button(Frame2, u"cmdNewQuest"_s, u"Добавить"_s, u"Добавить новый вопрос"_s);
    cmdDelQuest = button(Frame2, u"cmdDelQuest"_s, u"Удалить"_s, u"Удалить текущий вопрос"_s);
    cmdEditQuest = button(Frame2, u"cmdEditQuest"_s, u"Изменить"_s, u"Изменить текущий вопрос"_s);
    cmdDelAllQuest =
        button(Frame2, u"cmdDelAllQuest"_s, u"Удалить все"_s, u"Удалить все вопросы"_s);
    cmdNewQuest->setDefault(true);
    buttons->addWidget(cmdNewQuest, 0, 0);
    buttons->addWidget(cmdDelQuest, 0, 1);
    buttons->addWidget(cmdEditQuest, 1, 0);
    buttons->addWidget(cmdDelAllQuest, 1, 1);
    left->addWidget(Frame2);

    Combo1 = new QComboBox(central);
    Combo1->setObjectName(u"Combo1"_s);
    Combo1->setToolTip(u"Список всех вопросов"_s);
    Combo1->setAccessibleName(u"Список всех вопросов"_s);
    Combo1->setEditable(false);
    Combo1->setEnabled(false);
    // Up to 30000 entries: never measure them, neither for the box nor the popup.
    Combo1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Under this policy the width hint comes from a number of characters and not from the entries.
    Combo1->setMinimumContentsLength(12);
    Combo1->setMaxVisibleItems(16);
    // With uniform sizes the view measures one entry and uses its height for the rest. A view of
    // another type gives null and is left as it is.
    if (auto* view = qobject_cast<QListView*>(Combo1->view()))
        view->setUniformItemSizes(true);
    left->addWidget(Combo1);
    left->addStretch(1);

    // Information panel; its button sits on the frame's top edge.
    auto* infoHost = new QWidget(central);
    infoHost->setObjectName(u"infoHost"_s);
    auto* infoLayout = new QVBoxLayout(infoHost);
    Frame3 = new QGroupBox(infoHost);
    Frame3->setObjectName(u"Frame3"_s);
    // The parent is infoHost and not Frame3, and the button is added to no layout; a child of the
    // frame would be clipped at the very edge it has to cross.
    cmdInfo = button(infoHost, u"cmdInfo"_s, u"Информация"_s, u"Информация о базе вопросов"_s);
    // Leaves room above the frame for the upper half of the button; without this margin that half
    // would be cut off by the host's edge.
    infoLayout->setContentsMargins(0, cmdInfo->sizeHint().height() / 2, 0, 0);
    infoLayout->addWidget(Frame3);
    new TopEdgeKeeper(Frame3, cmdInfo);

    auto* panel = new QGridLayout(Frame3);
    // The lower half of the button reaches into the frame, so the first row starts below it: for a
    // button 24 high the top margin is 12 + 4 = 16.
    panel->setContentsMargins(8, cmdInfo->sizeHint().height() / 2 + 4, 8, 6);
    panel->setHorizontalSpacing(6);
    panel->setVerticalSpacing(4);
    const QString captions[5] = {u"Имя файла:"_s, u"Размер:"_s, u"Количество вопросов:"_s,
                                 u"Автор:"_s, u"Описание:"_s};
    const QString tips[5] = {u"Имя редактируемого файла"_s, u"Размер сохраненного файла"_s,
                             u"Количество вопросов в сохраненном файле"_s, u"Автор вопросов"_s,
                             u"Описание базы вопросов"_s};
    // Holds the addresses of the members, so the loop can fill Marquee1 to Marquee5 by index. The
    // captions, the tips and this table share that index and must keep the same order.
    Marquee** marquees[5] = {&Marquee1, &Marquee2, &Marquee3, &Marquee4, &Marquee5};
    const QFont marqueeFont = sizedFont(FaceSans, 8.25, true);
    // Label and marquee get the same fixed height, measured from the bold marquee font, so the two
    // halves of a row stay level.
    const int rowHeight = QFontMetrics(marqueeFont).height() + 4;
    for (int i = 0; i < 5; ++i) {
        Label1[std::size_t(i)] = new QLabel(captions[i], Frame3);
        Label1[std::size_t(i)]->setObjectName(u"Label1_"_s + QString::number(i));
        Label1[std::size_t(i)]->setFixedHeight(rowHeight);
        auto* m = new Marquee(Frame3);
        // Marquee names count from 1 and label names from 0: the first row holds Label1_0 and
        // Marquee1.
        m->setObjectName(u"Marquee"_s + QString::number(i + 1));
        m->setInterval(40);
        m->setBorderStyle(0);
        m->setTextFont(marqueeFont);
        m->setToolTipText(tips[i]);
        m->setAccessibleName(tips[i]);
        m->setFixedHeight(rowHeight);
        m->setMinimumWidth(150);
        *marquees[i] = m;
        panel->addWidget(Label1[std::size_t(i)], i, 0);
        panel->addWidget(m, i, 1);
    }
    panel->setColumnStretch(1, 1);
    // The data take rows 0 to 4; the empty row 5 absorbs spare height, so the five rows stay
    // together at the top.
    panel->setRowStretch(5, 1);
    // The stretch gives extra window width to the panel, while the buttons and the list keep
    // theirs.
    top->addWidget(infoHost, 1);

    // Question display.
    Frame4 = new QGroupBox(u"Содержание вопроса"_s, central);
    Frame4->setObjectName(u"Frame4"_s);
    auto* display = new QGridLayout(Frame4);
    display->setContentsMargins(6, 6, 6, 6);
    display->setSpacing(6);
    txtQuestion = displayBox(Frame4, u"txtQuestion"_s, u"Текст вопроса"_s, false);
    txtQuestion->setAccessibleName(u"Текст вопроса"_s);
    txtQuestion->setFixedHeight(72);
    display->addWidget(txtQuestion, 0, 0, 1, 2);
    const QString answerTips[4] = {u"Правильный ответ"_s, u"Один из вариантов"_s,
                                   u"Один из вариантов"_s, u"Один из вариантов"_s};
    for (int i = 0; i < 4; ++i) {
        // Index 0 is the correct answer and the only one in bold, in line with its tooltip.
        QTextEdit* t =
            displayBox(Frame4, u"txtVersion_"_s + QString::number(i), answerTips[i], i == 0);
        t->setFixedHeight(46);
        t->setMinimumWidth(250);
        // The tooltips of the three wrong answers are alike; a screen reader
        // tells the boxes apart by these.
        t->setAccessibleName(i == 0 ? u"Правильный ответ"_s : u"Ответ "_s + QString::number(i + 1));
        txtVersion[std::size_t(i)] = t;
        // Row 0 belongs to the question, which spans both columns. The answers fill two rows of
        // two below it: index 1 goes to row 1, column 1, and index 2 to row 2, column 0.
        display->addWidget(t, 1 + i / 2, i % 2);
    }
    body->addWidget(Frame4);

    // The list sits as wide as the button frame above it.
    Combo1->setFixedWidth(Frame2->sizeHint().width());
}

// Menus appear in the bar in the order they are added here. The member actions made here are what
// connectCommands connects, so this comes before it.
void Form1::buildMenus()
{
    QMenuBar* bar = menuBar();

    mnuFile = bar->addMenu(u"&Файл"_s);
    mnuFile->setObjectName(u"mnuFile"_s);
    mnuFileCalculate =
        item(mnuFile, u"mnuFileCalculate"_s, u"&Подсчет..."_s, QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuFileOptions =
        item(mnuFile, u"mnuFileOptions"_s, u"&Настройки..."_s, QKeySequence(Qt::CTRL | Qt::Key_K));
    m_recent = new RecentMenu(mnuFile, m_settings, this);
    Separator2 = separator(mnuFile, u"Separator2"_s);
    mnuFileExit = item(mnuFile, u"mnuFileExit"_s, u"&Выход"_s, QKeySequence(Qt::CTRL | Qt::Key_Q));

    mnuDataBase = bar->addMenu(u"&База данных"_s);
    mnuDataBase->setObjectName(u"mnuDataBase"_s);
    mnuDataBaseNew =
        item(mnuDataBase, u"mnuDataBaseNew"_s, u"&Создать"_s, QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuDataBaseOpen = item(mnuDataBase, u"mnuDataBaseOpen"_s, u"&Открыть..."_s,
                           QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuDataBaseClose =
        item(mnuDataBase, u"mnuDataBaseClose"_s, u"&Закрыть"_s, QKeySequence(Qt::CTRL | Qt::Key_W));
    Separator1 = separator(mnuDataBase, u"Separator1"_s);
    mnuDataBaseSave = item(mnuDataBase, u"mnuDataBaseSave"_s, u"Со&хранить"_s,
                           QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuDataBaseSaveAs = item(mnuDataBase, u"mnuDataBaseSaveAs"_s, u"Сохранить &как..."_s,
                             QKeySequence(Qt::CTRL | Qt::Key_R));
    Separator3 = separator(mnuDataBase, u"Separator3"_s);
    mnuDataBaseInformation = item(mnuDataBase, u"mnuDataBaseInformation"_s, u"&Информация..."_s,
                                  QKeySequence(Qt::CTRL | Qt::Key_I));

    mnuQuest = bar->addMenu(u"&Вопрос"_s);
    mnuQuest->setObjectName(u"mnuQuest"_s);
    mnuQuestNew =
        item(mnuQuest, u"mnuQuestNew"_s, u"&Добавить..."_s, QKeySequence(Qt::CTRL | Qt::Key_A));
    mnuQuestEdit =
        item(mnuQuest, u"mnuQuestEdit"_s, u"&Изменить..."_s, QKeySequence(Qt::CTRL | Qt::Key_E));
    mnuQuestDel = item(mnuQuest, u"mnuQuestDel"_s, u"&Удалить"_s, QKeySequence(Qt::Key_Delete));
    mnuQuestDelAll = item(mnuQuest, u"mnuQuestDelAll"_s, u"Удалить &все"_s,
                          QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    // The items are disabled as well as their menu, so enabling the menu alone does not offer
    // them; each needs its own state set.
    for (QAction* a : {mnuQuestNew, mnuQuestEdit, mnuQuestDel, mnuQuestDelAll})
        a->setEnabled(false);
    mnuQuest->setEnabled(false);

    // This call comes first because it makes the menu that the next three add to. Their order is
    // also the order of the items in that menu.
    buildUndoItems();
    buildClipboardItems();
    buildFindItems();
    buildDictionaryItem();

    mnuHelp = bar->addMenu(u"&Справка"_s);
    mnuHelp->setObjectName(u"mnuHelp"_s);
    mnuHelpAbout = item(mnuHelp, u"mnuHelpAbout"_s, u"&О программе..."_s, QKeySequence(Qt::Key_F1));

    // Enabled by the first tick; until then nothing that needs a base is offered.
    for (QAction* a :
         {mnuDataBaseClose, mnuDataBaseSave, mnuDataBaseSaveAs, mnuDataBaseInformation})
        a->setEnabled(false);
}

// Buttons and menu items of the same command share one slot, so both ways behave alike. It needs
// the widgets of buildControls and the actions of buildMenus to exist. The clipboard, find and
// dictionary items are absent here, as they are connected where they are built.
void Form1::connectCommands()
{
    connect(cmdNewQuest, &QPushButton::clicked, this, &Form1::cmdNewQuest_Click);
    connect(cmdEditQuest, &QPushButton::clicked, this, &Form1::cmdEditQuest_Click);
    connect(cmdDelQuest, &QPushButton::clicked, this, &Form1::cmdDelQuest_Click);
    connect(cmdDelAllQuest, &QPushButton::clicked, this, &Form1::cmdDelAllQuest_Click);
    connect(mnuQuestNew, &QAction::triggered, this, &Form1::cmdNewQuest_Click);
    connect(mnuQuestEdit, &QAction::triggered, this, &Form1::cmdEditQuest_Click);
    connect(mnuQuestDel, &QAction::triggered, this, &Form1::cmdDelQuest_Click);
    connect(mnuQuestDelAll, &QAction::triggered, this, &Form1::cmdDelAllQuest_Click);
    // The signal follows every change of the index, by the user or by code. chooseQuestion relies
    // on this when it sets a row, and clearing a list that has a current entry raises it too, with
    // index -1.
    connect(Combo1, &QComboBox::currentIndexChanged, this, &Form1::Combo1_Click);

    connect(cmdInfo, &QPushButton::clicked, this, &Form1::mnuDataBaseInformation_Click);
    connect(mnuDataBaseInformation, &QAction::triggered, this,
            &Form1::mnuDataBaseInformation_Click);
    connect(mnuDataBaseNew, &QAction::triggered, this, &Form1::mnuDataBaseNew_Click);
    connect(mnuDataBaseOpen, &QAction::triggered, this, &Form1::mnuDataBaseOpen_Click);
    connect(mnuDataBaseClose, &QAction::triggered, this, &Form1::mnuDataBaseClose_Click);
    connect(mnuDataBaseSave, &QAction::triggered, this, &Form1::mnuDataBaseSave_Click);
    connect(mnuDataBaseSaveAs, &QAction::triggered, this, &Form1::mnuDataBaseSaveAs_Click);

    connect(mnuFileCalculate, &QAction::triggered, this, &Form1::mnuFileCalculate_Click);
    connect(mnuFileOptions, &QAction::triggered, this, &Form1::mnuFileOptions_Click);
    connect(m_recent, &RecentMenu::chosen, this, &Form1::mnuFileFile_Click);
    // Leaving through close() sends the window a close event, just as its title bar button does,
    // so both ways out meet the same handling.
    connect(mnuFileExit, &QAction::triggered, this, &QWidget::close);
    connect(mnuHelpAbout, &QAction::triggered, this, &Form1::mnuHelpAbout_Click);
}

} // namespace qb::ui
