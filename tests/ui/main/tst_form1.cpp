// Main window: controls, start-up, shutdown and command enabling.

#include "UiTestSupport.h"
#include "ui/main/RecentMenu.h"

#include "widgets/Marquee.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::test;

namespace {

// Enabled state of every command, compactly, so a mismatch shows all at once.
QString commandStates(ui::Form1& f)
{
    // The names come out in table order, so an expected string in commandEnabling_data() must list
    // them in this same order. Most entries join a button and its menu command with &&, so the
    // name appears only when both are enabled. Info and New also have a "Differs" entry, which
    // puts an extra word into the result when the two disagree.
    const std::pair<const char*, bool> states[] = {
        {"Save", f.mnuDataBaseSave->isEnabled()},
        {"Close", f.mnuDataBaseClose->isEnabled()},
        {"SaveAs", f.mnuDataBaseSaveAs->isEnabled()},
        {"Info", f.mnuDataBaseInformation->isEnabled() && f.cmdInfo->isEnabled()},
        {"InfoDiffers", f.mnuDataBaseInformation->isEnabled() != f.cmdInfo->isEnabled()},
        {"New", f.cmdNewQuest->isEnabled() && f.mnuQuestNew->isEnabled()},
        {"NewDiffers", f.cmdNewQuest->isEnabled() != f.mnuQuestNew->isEnabled()},
        {"Edit", f.cmdEditQuest->isEnabled() && f.mnuQuestEdit->isEnabled()},
        {"Del", f.cmdDelQuest->isEnabled() && f.mnuQuestDel->isEnabled()},
        {"DelAll", f.cmdDelAllQuest->isEnabled() && f.mnuQuestDelAll->isEnabled()},
        {"Combo", f.Combo1->isEnabled()},
        {"QuestMenu", f.mnuQuest->menuAction()->isEnabled()},
    };
    QStringList on;
    for (const auto& [name, enabled] : states) {
        if (enabled)
            on << QString::fromLatin1(name);
    }
    // With nothing enabled the list is empty and joins to an empty string, which compares equal to
    // the null QString expected by the "no base" row.
    return on.join(u' ');
}

// Covers the commands that must stay enabled whatever base, changes or selection there are. It
// stops at the first disabled one, so a failure tells that one is off but not which.
bool alwaysEnabledOn(ui::Form1& f)
{
    for (QAction* a : {f.mnuDataBaseNew, f.mnuDataBaseOpen, f.mnuFileCalculate, f.mnuFileOptions,
                       f.mnuFileExit, f.mnuHelpAbout})
        if (!a->isEnabled())
            return false;
    // Qt reports a hidden action as disabled; the shown entries count.
    for (int i = 1; i <= 5; ++i) {
        // Entries are numbered from 1 to 5, as in the object names mnuFileFile_1 to mnuFileFile_5,
        // not from 0.
        QAction* a = f.recentMenu().entry(i);
        if (a->isVisible() && !a->isEnabled())
            return false;
    }
    return true;
}

} // namespace

// Qt Test runs each slot that has a matching _data slot once per row of that table. Each test
// builds its own WindowEnv holding the window, the settings and the recorded messages and dialogs,
// so a row does not depend on the window another row left behind. A test that needs settings has
// to write them before startUp() runs.
class TestForm1 : public QObject, FixtureFolder
{
    Q_OBJECT

private slots:
    void controls_data();
    void controls();
    void menus_data();
    void menus();
    void windowShape();
    void displayBoxes();
    void everyControlIsNamed();
    void marquees();
    void enterPressesDefaultButton();
    void ctrlCCopiesASelection_data();
    void ctrlCCopiesASelection();

    void startUpPosition_data();
    void startUpPosition();
    void positionSurvivesRestart();
    void closeWritesPosition_data();
    void closeWritesPosition();
    void startUpLoadsLastFile_data();
    void startUpLoadsLastFile();

    void commandEnabling_data();
    void commandEnabling();
};

// ---------------------------------------------------------------------------
// Controls

void TestForm1::controls_data()
{
    QTest::addColumn<QString>("name");
    // Compared only when the control is a push button, a group box or a label; for the other kinds
    // the column stays empty and is not looked at.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("spoken"); // what a screen reader says
    QTest::newRow("add") << u"cmdNewQuest"_s << u"Добавить"_s << u"Добавить новый вопрос"_s
                         << u"Добавить"_s;
    QTest::newRow("edit") << u"cmdEditQuest"_s << u"Изменить"_s << u"Изменить текущий вопрос"_s
                          << u"Изменить"_s;
    QTest::newRow("del") << u"cmdDelQuest"_s << u"Удалить"_s << u"Удалить текущий вопрос"_s
                         << u"Удалить"_s;
    QTest::newRow("delall") << u"cmdDelAllQuest"_s << u"Удалить все"_s << u"Удалить все вопросы"_s
                            << u"Удалить все"_s;
    QTest::newRow("info") << u"cmdInfo"_s << u"Информация"_s << u"Информация о базе вопросов"_s
                          << u"Информация"_s;
    QTest::newRow("combo") << u"Combo1"_s << QString() << u"Список всех вопросов"_s
                           << u"Список всех вопросов"_s;
    QTest::newRow("frame2") << u"Frame2"_s << u"Вопрос"_s << QString() << u"Вопрос"_s;
    // Every expectation is empty here: this frame must show no tip and give a screen reader no
    // name.
    QTest::newRow("frame3") << u"Frame3"_s << QString() << QString() << QString();
    QTest::newRow("frame4") << u"Frame4"_s << u"Содержание вопроса"_s << QString()
                            << u"Содержание вопроса"_s;
    QTest::newRow("question") << u"txtQuestion"_s << QString() << u"Текст вопроса"_s
                              << u"Текст вопроса"_s;
    QTest::newRow("answer0") << u"txtVersion_0"_s << QString() << u"Правильный ответ"_s
                             << u"Правильный ответ"_s;
    // The three wrong answers share one tip, so the spoken name is what tells them apart. It
    // counts from 1 while the object names count from 0: txtVersion_1 is spoken as "Ответ 2".
    QTest::newRow("answer1") << u"txtVersion_1"_s << QString() << u"Один из вариантов"_s
                             << u"Ответ 2"_s;
    QTest::newRow("answer2") << u"txtVersion_2"_s << QString() << u"Один из вариантов"_s
                             << u"Ответ 3"_s;
    QTest::newRow("answer3") << u"txtVersion_3"_s << QString() << u"Один из вариантов"_s
                             << u"Ответ 4"_s;
    QTest::newRow("label0") << u"Label1_0"_s << u"Имя файла:"_s << QString() << u"Имя файла:"_s;
    QTest::newRow("label1") << u"Label1_1"_s << u"Размер:"_s << QString() << u"Размер:"_s;
    QTest::newRow("label2") << u"Label1_2"_s << u"Количество вопросов:"_s << QString()
                            << u"Количество вопросов:"_s;
    QTest::newRow("label3") << u"Label1_3"_s << u"Автор:"_s << QString() << u"Автор:"_s;
    QTest::newRow("label4") << u"Label1_4"_s << u"Описание:"_s << QString() << u"Описание:"_s;
    QTest::newRow("marquee1") << u"Marquee1"_s << QString() << u"Имя редактируемого файла"_s
                              << u"Имя редактируемого файла"_s;
    QTest::newRow("marquee2") << u"Marquee2"_s << QString() << u"Размер сохраненного файла"_s
                              << u"Размер сохраненного файла"_s;
    QTest::newRow("marquee3") << u"Marquee3"_s << QString()
                              << u"Количество вопросов в сохраненном файле"_s
                              << u"Количество вопросов в сохраненном файле"_s;
    QTest::newRow("marquee4") << u"Marquee4"_s << QString() << u"Автор вопросов"_s
                              << u"Автор вопросов"_s;
    QTest::newRow("marquee5") << u"Marquee5"_s << QString() << u"Описание базы вопросов"_s
                              << u"Описание базы вопросов"_s;
}

void TestForm1::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, tip);
    WindowEnv env;
    ui::Form1& f = env.make();
    // The lookup goes by object name and gives null when there is no such widget. The check after
    // it ends the test before the pointer is used.
    auto* w = f.findChild<QWidget*>(name);
    QVERIFY2(w, qPrintable(name));
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        QCOMPARE(b->text(), caption);
        QVERIFY(!b->isEnabled()); // until a base is open
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        QCOMPARE(g->title(), caption);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        QCOMPARE(l->text(), caption);
    }
    // A marquee's tip is read through its own toolTipText(), the other widgets' through
    // QWidget::toolTip().
    if (auto* m = qobject_cast<Marquee*>(w))
        QCOMPARE(m->toolTipText(), tip);
    else
        QCOMPARE(w->toolTip(), tip);
    // QTEST takes the expected value straight from the "spoken" column, which is why that column
    // has no QFETCH above.
    QTEST(spokenName(w), "spoken");
}

void TestForm1::everyControlIsNamed()
{
    WindowEnv env;
    ui::Form1& f = env.make();
    // The faults are gathered for the whole window and joined, so one failure names all of them
    // rather than just the first.
    const QStringList faults = unnamedControls(&f);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
}

void TestForm1::ctrlCCopiesASelection_data()
{
    QTest::addColumn<QString>("box"); // object name of the focused box, or "" none
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("copies"); // else the count tool opens
    QTest::newRow("no box focused") << QString() << false << false;
    // Focus in a text box is not enough to copy. With nothing selected, Ctrl+C still acts as the
    // shortcut of mnuFileCalculate and opens the count tool.
    QTest::newRow("question, nothing selected") << u"txtQuestion"_s << false << false;
    QTest::newRow("question, a word selected") << u"txtQuestion"_s << true << true;
    QTest::newRow("correct answer selected") << u"txtVersion_0"_s << true << true;
    QTest::newRow("last answer selected") << u"txtVersion_3"_s << true << true;
}

void TestForm1::ctrlCCopiesASelection()
{
    QFETCH(QString, box);
    QFETCH(bool, selected);
    QFETCH(bool, copies);
    WindowEnv env;
    ui::Form1& f = env.start();
    // All five boxes get the same text, so the expected selection is the same whichever box the
    // row names.
    for (QTextEdit* t :
         {f.txtQuestion, f.txtVersion[0], f.txtVersion[1], f.txtVersion[2], f.txtVersion[3]})
        t->setPlainText(u"Столица Франции"_s);
    f.show();
    f.activateWindow();
    // A widget gets real keyboard focus only in the active window, so the wait has to come before
    // setFocus() and the key press.
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QWidget* target = &f;
    if (!box.isEmpty()) {
        auto* t = f.findChild<QTextEdit*>(box);
        QVERIFY(t);
        t->setFocus();
        QTRY_VERIFY(t->hasFocus());
        if (selected) {
            // Selects characters 0 to 7, the seven letters of "Столица": the first call puts both
            // anchor and position at 0, the second moves only the position. textCursor() returns a
            // copy, so the selection takes effect in the box only through setTextCursor().
            QTextCursor c = t->textCursor();
            c.setPosition(0);
            c.setPosition(7, QTextCursor::KeepAnchor);
            t->setTextCursor(c);
        }
        target = t;
    }
    // A known text goes on the clipboard first, so that a key press which copies nothing can be
    // told from one that copies.
    QGuiApplication::clipboard()->setText(u"прежнее"_s);
    QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
    // Exactly one of two things may happen: the selected word is copied and no dialog opens, or
    // the clipboard keeps its text and the count tool opens once.
    QCOMPARE(QGuiApplication::clipboard()->text(), copies ? u"Столица"_s : u"прежнее"_s);
    QCOMPARE(env.dialogs.count(ui::Dialog::Count), copies ? 0 : 1);
}

void TestForm1::menus_data()
{
    QTest::addColumn<QString>("name");
    // The caption includes the ampersand that marks the access key, so moving it to another letter
    // fails the row even though the visible words stay the same.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    const auto ctrl = [](Qt::Key k) { return QKeySequence(Qt::CTRL | k); };
    // Ctrl+C is also the usual copy key of a text box. ctrlCCopiesASelection() checks which of the
    // two wins.
    QTest::newRow("count") << u"mnuFileCalculate"_s << u"&Подсчет..."_s << ctrl(Qt::Key_C);
    QTest::newRow("options") << u"mnuFileOptions"_s << u"&Настройки..."_s << ctrl(Qt::Key_K);
    QTest::newRow("exit") << u"mnuFileExit"_s << u"&Выход"_s << ctrl(Qt::Key_Q);
    QTest::newRow("new") << u"mnuDataBaseNew"_s << u"&Создать"_s << ctrl(Qt::Key_N);
    QTest::newRow("open") << u"mnuDataBaseOpen"_s << u"&Открыть..."_s << ctrl(Qt::Key_O);
    QTest::newRow("close") << u"mnuDataBaseClose"_s << u"&Закрыть"_s << ctrl(Qt::Key_W);
    QTest::newRow("save") << u"mnuDataBaseSave"_s << u"Со&хранить"_s << ctrl(Qt::Key_S);
    QTest::newRow("saveas") << u"mnuDataBaseSaveAs"_s << u"Сохранить &как..."_s << ctrl(Qt::Key_R);
    QTest::newRow("information") << u"mnuDataBaseInformation"_s << u"&Информация..."_s
                                 << ctrl(Qt::Key_I);
    QTest::newRow("qnew") << u"mnuQuestNew"_s << u"&Добавить..."_s << ctrl(Qt::Key_A);
    QTest::newRow("qedit") << u"mnuQuestEdit"_s << u"&Изменить..."_s << ctrl(Qt::Key_E);
    QTest::newRow("qdel") << u"mnuQuestDel"_s << u"&Удалить"_s << QKeySequence(Qt::Key_Delete);
    QTest::newRow("qdelall") << u"mnuQuestDelAll"_s << u"Удалить &все"_s
                             << QKeySequence(Qt::SHIFT | Qt::Key_Delete);
    QTest::newRow("about") << u"mnuHelpAbout"_s << u"&О программе..."_s << QKeySequence(Qt::Key_F1);
    QTest::newRow("find") << u"mnuEditFind"_s << u"&Найти..."_s << ctrl(Qt::Key_F);
    QTest::newRow("find next") << u"mnuEditFindNext"_s << u"Найти &далее"_s
                               << QKeySequence(Qt::Key_F3);
    QTest::newRow("find previous")
        << u"mnuEditFindPrevious"_s << u"Найти &ранее"_s << QKeySequence(Qt::SHIFT | Qt::Key_F3);
    QTest::newRow("check") << u"mnuEditCheck"_s << u"Проверить &базу..."_s
                           << QKeySequence(Qt::Key_F7);
}

void TestForm1::menus()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    WindowEnv env;
    ui::Form1& f = env.make();
    auto* a = f.findChild<QAction*>(name);
    QVERIFY2(a, qPrintable(name));
    QCOMPARE(a->text(), caption);
    QCOMPARE(a->shortcut(), shortcut);
}

void TestForm1::windowShape()
{
    WindowEnv env;
    ui::Form1& f = env.make();
    QCOMPARE(f.windowTitle(), u"Редактор вопросов игры \"Тривикон !\""_s);
    // Equal minimum and maximum sizes are what make the window fixed in size; the test does not
    // depend on what that size is.
    QCOMPARE(f.minimumSize(), f.maximumSize());
    QVERIFY(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));

    QStringList menus;
    for (QAction* a : f.menuBar()->actions())
        menus << a->text();
    QCOMPARE(menus, (QStringList{u"&Файл"_s, u"&База данных"_s, u"&Вопрос"_s, u"&Правка"_s,
                                 u"&Справка"_s}));
    QVERIFY(!f.mnuQuest->menuAction()->isEnabled());

    // File menu order: count, options, recent block, exit.
    QStringList order;
    // Separators are actions too and have object names here, so the comparison pins where the
    // dividing lines stand as well as the order of the commands.
    for (QAction* a : f.mnuFile->actions())
        order << a->objectName();
    QCOMPARE(order, (QStringList{u"mnuFileCalculate"_s, u"mnuFileOptions"_s, u"Separator4"_s,
                                 u"mnuFileFile_1"_s, u"mnuFileFile_2"_s, u"mnuFileFile_3"_s,
                                 u"mnuFileFile_4"_s, u"mnuFileFile_5"_s, u"Separator2"_s,
                                 u"mnuFileExit"_s}));
    QVERIFY(!f.recentMenu().separator()->isVisible());
    // In milliseconds. Tests that need the commands brought up to date call Timer1_Timer()
    // themselves instead of waiting for the timer.
    QCOMPARE(f.Timer1->interval(), 100);
}

void TestForm1::displayBoxes()
{
    WindowEnv env;
    ui::Form1& f = env.make();
    const QList<QTextEdit*> boxes{f.txtQuestion, f.txtVersion[0], f.txtVersion[1], f.txtVersion[2],
                                  f.txtVersion[3]};
    for (QTextEdit* t : boxes) {
        QVERIFY(t->isReadOnly());
        QCOMPARE(t->frameShape(), QFrame::NoFrame);
        QCOMPARE(t->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(t->font().family(), u"MS Sans Serif"_s);
        QCOMPARE(t->font().pointSizeF(), 9.75);
        // Only box 0, the correct answer, is bold; the question and the other answers must not be.
        QCOMPARE(t->font().bold(), t == f.txtVersion[0]);
        QCOMPARE(t->palette().color(QPalette::Base), t->palette().color(QPalette::Button));
        // Text put in later stays centred.
        for (const QString& text : {u"Столица Франции?"_s, u"Первая строка\nвторая"_s}) {
            // setPlainText() replaces the whole content, so alignment given once to the old blocks
            // would not be enough. The second text has a line break and makes two blocks, which
            // shows that every line is centred and not just the first.
            t->setPlainText(text);
            for (QTextBlock b = t->document()->firstBlock(); b.isValid(); b = b.next())
                QCOMPARE(b.blockFormat().alignment(), Qt::AlignHCenter);
            QCOMPARE(t->toPlainText(), text);
        }
        // What is drawn must have Cyrillic, wherever the face comes from.
        const QString drawn = QFontInfo(t->font()).family();
        // QFontInfo tells the font really used, which may differ from the "MS Sans Serif" asked
        // for above when that font is not installed. The check is therefore made on the
        // substitute.
        QVERIFY2(QFontDatabase::writingSystems(drawn).contains(QFontDatabase::Cyrillic),
                 qPrintable(drawn));
    }
}

void TestForm1::marquees()
{
    WindowEnv env;
    ui::Form1& f = env.make();
    for (Marquee* m : {f.Marquee1, f.Marquee2, f.Marquee3, f.Marquee4, f.Marquee5}) {
        QCOMPARE(m->Interval(), 40);
        // The cast gives both sides the same type, which QCOMPARE needs.
        QCOMPARE(m->BorderStyle(), qint16(0));
        QVERIFY(m->textFont().bold());
        QCOMPARE(m->textFont().pointSizeF(), 8.25);
        QVERIFY(!m->marqueeEnabled());
    }
    // make() leaves the window as it is before start-up, with the marquees standing still;
    // startUp() is what sets them going. A test that needs the state before start-up therefore
    // uses make() and calls startUp() itself.
    f.startUp();
    for (Marquee* m : {f.Marquee1, f.Marquee2, f.Marquee3, f.Marquee4, f.Marquee5})
        QVERIFY(m->marqueeEnabled());
}

void TestForm1::enterPressesDefaultButton()
{
    WindowEnv env;
    ui::Form1& f = env.make();
    QVERIFY(f.cmdNewQuest->isDefault());
    QTest::keyClick(f.Combo1, Qt::Key_Return); // disabled: nothing
    QCOMPARE(env.dialogs.count(ui::Dialog::Question), 0);

    // Naming a base is not enough to enable the buttons: the enabled states are worked out in
    // Timer1_Timer(), and until it runs Enter would still find the default button disabled.
    f.BaseName = u"New"_s;
    f.Timer1_Timer();
    QTest::keyClick(f.Combo1, Qt::Key_Return); // the key travels up from the list
    QCOMPARE(env.dialogs.count(ui::Dialog::Question), 1);
    // The keypad's Enter has its own key code and modifier, and must press the button just as
    // Return does. With Ctrl held, as in the next step, the count must stay at 2.
    QTest::keyClick(&f, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(env.dialogs.count(ui::Dialog::Question), 2);
    QTest::keyClick(&f, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(env.dialogs.count(ui::Dialog::Question), 2);
}

// ---------------------------------------------------------------------------
// Start-up and shutdown

void TestForm1::startUpPosition_data()
{
    QTest::addColumn<QString>("savePosition");
    QTest::addColumn<QString>("centered");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    // Expected edge: "c" centred, "r"/"b" flush right/bottom, "keep" where it was,
    // or a number.
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("top");
    // A null string means that the setting is not stored at all, which is a different case from
    // storing "0".
    const QString none;
    // With nothing stored the window is centred, while the "both off" row, with both flags stored
    // as 0, leaves it where it was. A missing flag must therefore not be read as 0.
    QTest::newRow("empty store: centred") << none << none << none << none << u"c"_s << u"c"_s;
    QTest::newRow("restored") << u"1"_s << u"0"_s << u"37"_s << u"21"_s << u"37"_s << u"21"_s;
    QTest::newRow("beyond the screen: flush")
        << u"1"_s << u"0"_s << u"99999"_s << u"88888"_s << u"r"_s << u"b"_s;
    // Never a title bar off the screen, however far off the stored edge is.
    QTest::newRow("negative: brought on screen")
        << u"1"_s << u"0"_s << u"-50"_s << u"-20"_s << u"0"_s << u"0"_s;
    QTest::newRow("far off: brought on screen")
        << u"1"_s << u"0"_s << u"-99999999"_s << u"-99999999"_s << u"0"_s << u"0"_s;
    // Each coordinate is corrected on its own: the left edge goes to 0 while the top keeps its
    // stored 40.
    QTest::newRow("left far off, top on screen")
        << u"1"_s << u"0"_s << u"-99999999"_s << u"40"_s << u"0"_s << u"40"_s;
    // Fractions are rounded to the nearest whole number, not cut off: 12.6 gives 13 and 3.2 gives
    // 3.
    QTest::newRow("fraction") << u"1"_s << u"0"_s << u"12.6"_s << u"3.2"_s << u"13"_s << u"3"_s;
    QTest::newRow("not a number: 0") << u"1"_s << u"0"_s << u"abc"_s << u""_s << u"0"_s << u"0"_s;
    QTest::newRow("centred wins") << u"1"_s << u"1"_s << u"37"_s << u"21"_s << u"c"_s << u"c"_s;
    QTest::newRow("both off") << u"0"_s << u"0"_s << u"37"_s << u"21"_s << u"keep"_s << u"keep"_s;
    // In these rows a flag counts as on only when it is exactly 1. Other numbers and text that is
    // no number leave the window in place, so the stored 37 and 21 must not be used.
    QTest::newRow("flag 2 is off")
        << u"2"_s << u"0"_s << u"37"_s << u"21"_s << u"keep"_s << u"keep"_s;
    QTest::newRow("flag -1 is off")
        << u"-1"_s << u"-1"_s << u"37"_s << u"21"_s << u"keep"_s << u"keep"_s;
    QTest::newRow("flag abc is off")
        << u"abc"_s << u"abc"_s << u"37"_s << u"21"_s << u"keep"_s << u"keep"_s;
}

void TestForm1::startUpPosition()
{
    QFETCH(QString, savePosition);
    QFETCH(QString, centered);
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(QString, left);
    QFETCH(QString, top);
    WindowEnv env;
    if (!savePosition.isNull())
        env.settings.set(keys::SavePosition, savePosition);
    if (!centered.isNull())
        env.settings.set(keys::Centered, centered);
    if (!x.isNull())
        env.settings.set(keys::PositionX, x);
    if (!y.isNull())
        env.settings.set(keys::PositionY, y);
    ui::Form1& f = env.make();
    // A position that no row stores, so the "keep" rows can tell an untouched window from one that
    // was moved. The same 5 and 7 are passed to expect() below.
    f.move(5, 7);
    f.startUp();

    const QRect desk = f.screen()->geometry();
    // Turns a row's code into a coordinate. On a screen 1000 wide with a window 600 wide, "c"
    // gives 200, "r" gives 400, "keep" gives 5 and "37" gives 37.
    const auto expect = [](const QString& code, int keep, int flush, int centre) {
        if (code == u"c"_s)
            return centre;
        if (code == u"r"_s || code == u"b"_s)
            return flush;
        if (code == u"keep"_s)
            return keep;
        return code.toInt();
    };
    // A lambda and not a value, because the frame's size changes once the window system decorates
    // the window. Each call measures it anew, so the centred and flush positions are right both
    // before and after showing.
    const auto expected = [&] {
        const QSize win = f.frameGeometry().size();
        return QPoint(
            expect(left, 5, desk.width() - win.width(), (desk.width() - win.width()) / 2),
            expect(top, 7, desk.height() - win.height(), (desk.height() - win.height()) / 2));
    };
    // Placed at start-up, before the window shows,
    QCOMPARE(f.pos(), expected());
    // and again once the window system has put its frame around it (a title
    // bar would otherwise push the window down and off the bottom edge).
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Makes sure that the window really got a frame. Without one the next check would only repeat
    // the one made before showing.
    QVERIFY(f.frameGeometry() != f.geometry());
    // Retried, because the window may be put in its final place only after it has been exposed.
    QTRY_COMPARE(f.frameGeometry().topLeft(), expected());
    QVERIFY(f.BaseName.isEmpty()); // nothing loaded
    QCOMPARE(env.messages.count(), 0);
    QCOMPARE(f.BaseType, quint8(0));
}

void TestForm1::positionSurvivesRestart()
{
    WindowEnv env;
    env.settings.set(keys::SavePosition, u"1"_s);
    env.settings.set(keys::Centered, u"0"_s);
    {
        // Closing writes the position to env.settings, and the second start() reads it from there,
        // so both windows must come from the same env. The braces end only the reference's scope.
        ui::Form1& f = env.start();
        f.move(41, 17);
        QVERIFY(f.close());
    }
    ui::Form1& again = env.start();
    QCOMPARE(again.pos(), QPoint(41, 17));
}

void TestForm1::closeWritesPosition_data()
{
    QTest::addColumn<QString>("savePosition");
    QTest::addColumn<bool>("changes");
    // The position must be written on closing even with the flag at 0. The flag decides whether
    // start-up uses the stored position, not whether closing stores it.
    QTest::newRow("position off") << u"0"_s << false;
    QTest::newRow("position on") << u"1"_s << false;
    QTest::newRow("changes answered No") << u"0"_s << true;
}

void TestForm1::closeWritesPosition()
{
    QFETCH(QString, savePosition);
    QFETCH(bool, changes);
    WindowEnv env;
    env.settings.set(keys::SavePosition, savePosition);
    ui::Form1& f = env.start();
    // The negative coordinate must be stored as it is. Bringing a window back on the screen is
    // left to start-up, as the startUpPosition() rows show.
    f.move(-12, 34);
    f.EditBase = changes;
    QVERIFY(f.close());
    QCOMPARE(env.settings.get(keys::PositionX), u"-12"_s);
    QCOMPARE(env.settings.get(keys::PositionY), u"34"_s);
    if (changes) {
        // The count is checked before first() is called, since a failed QCOMPARE leaves the test
        // and first() needs a list that is not empty.
        QCOMPARE(env.messages.count(), 1);
        const ui::MessageRequest& r = env.messages.requests.first();
        QCOMPARE(r.text, u"Сохранить изменения ?"_s);
        QCOMPARE(r.title, u"Тривикон !"_s);
        QCOMPARE(r.buttons, ui::Buttons::YesNo);
        QCOMPARE(r.icon, ui::Icon::Question);
    } else {
        QCOMPARE(env.messages.count(), 0);
    }
}

void TestForm1::startUpLoadsLastFile_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("firstEmpty");
    QTest::addColumn<bool>("loads");
    QTest::newRow("on") << u"1"_s << false << true;
    // The base is then second in the list. It must not be taken in place of the empty first entry,
    // and no message may complain about it.
    QTest::newRow("on, File1 empty: silent") << u"1"_s << true << false;
    QTest::newRow("off") << u"0"_s << false << false;
    QTest::newRow("default is off") << QString() << false << false;
    QTest::newRow("2 is off") << u"2"_s << false << false;
}

void TestForm1::startUpLoadsLastFile()
{
    QFETCH(QString, flag);
    QFETCH(bool, firstEmpty);
    QFETCH(bool, loads);
    const QString base = sampleBase(u"last.qb1"_s, 3);
    WindowEnv env;
    if (!flag.isNull())
        env.settings.set(keys::LoadLastFile, flag);
    env.settings.setFileList(firstEmpty ? QStringList{QString(), base} : QStringList{base});
    ui::Form1& f = env.start();
    // Comparing the texts instead of a count makes a failure print the message that appeared.
    QCOMPARE(env.messages.texts(), QStringList());
    if (loads) {
        QCOMPARE(f.BaseName, base);
        // BaseName keeps the full path and BaseNF the bare file name, which the marquee shows with
        // a space on each side.
        QCOMPARE(f.BaseNF, u"last.qb1"_s);
        QCOMPARE(f.Combo1->count(), 3);
        QCOMPARE(f.Marquee1->Caption(), u" last.qb1 "_s);
    } else {
        QVERIFY(f.BaseName.isEmpty());
        QCOMPARE(f.Combo1->count(), 0);
    }
}

// ---------------------------------------------------------------------------
// Command enabling

void TestForm1::commandEnabling_data()
{
    QTest::addColumn<QString>("base"); // "", "New" or "file"
    QTest::addColumn<bool>("changes");
    QTest::addColumn<int>("questions"); // listed questions
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no base") << QString() << false << 0 << false << QString();
    // Save follows unsaved changes alone, even with no base open. The other commands do not react
    // to the change flag.
    QTest::newRow("no base, changes") << QString() << true << 0 << false << u"Save"_s;
    QTest::newRow("new base") << u"New"_s << true << 0 << false
                              << u"Save Close SaveAs Info New QuestMenu"_s;
    QTest::newRow("loaded") << u"file"_s << false << 3 << true
                            << u"Close SaveAs Info New Edit Del DelAll Combo QuestMenu"_s;
    // Edit and Del need a chosen question, while DelAll and the list itself need only that there
    // are questions.
    QTest::newRow("loaded, none selected")
        << u"file"_s << false << 3 << false << u"Close SaveAs Info New DelAll Combo QuestMenu"_s;
    QTest::newRow("loaded, emptied")
        << u"file"_s << true << 0 << false << u"Save Close SaveAs Info New QuestMenu"_s;
    // A base that failed to decode leaves questions listed with no base open.
    QTest::newRow("questions, no base")
        << QString() << false << 2 << true << u"Edit Del DelAll Combo QuestMenu"_s;
}

void TestForm1::commandEnabling()
{
    QFETCH(QString, base);
    QFETCH(bool, changes);
    QFETCH(int, questions);
    QFETCH(bool, selected);
    QFETCH(QString, expected);
    WindowEnv env;
    ui::Form1& f = env.start();
    // For a file the base is really opened, which lists its three questions. Otherwise only the
    // name is set, and the empty name stands for no open base.
    if (base == u"file"_s)
        openBase(f, sampleBase(u"enable.qb1"_s, 3));
    else
        f.BaseName = base;
    if (questions == 0) {
        // Clears only the visible list and leaves the store alone. The "loaded, emptied" row thus
        // shows that Edit, Del and DelAll go by what is listed, not by what the store holds.
        f.Combo1->clear();
    } else if (base != u"file"_s) {
        // Questions are numbered from 1, so slot 0 is left alone. The ready marks and the count
        // must both be set before ReloadCombo(), which fills the list from the store.
        for (int n = 1; n <= questions; ++n)
            f.store().QuestReady[std::size_t(n)] = 1;
        f.store().setCount(questions);
        f.ReloadCombo();
    }
    if (!selected)
        f.Combo1->setCurrentIndex(-1);
    // Set after the base is opened and the list filled, so that nothing done in those steps can
    // overwrite the row's value before the states are worked out.
    f.EditBase = changes;
    f.Timer1_Timer();
    QCOMPARE(commandStates(f), expected);
    QVERIFY(alwaysEnabledOn(f));
}

QBE_UI_TEST_MAIN(TestForm1)
#include "tst_form1.moc"
