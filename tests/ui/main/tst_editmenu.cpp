// The main window's "Правка" menu: its find and check commands, the windows
// they open beside the main window, choosing a question from them and the
// windows following the base through the window's own commands.

#include "UiTestSupport.h"

#include "ui/main/Dialogs.h"

#include "ui/main/Form1.h"
#include "ui/side/CheckWindow.h"
#include "ui/side/FindWindow.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTextEdit>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::ui;
using namespace qb::test;

namespace {

// 1..6 held: 2 and 5 mention Madagascar (5 in an answer); 3 and 6 are one
// question.
void putFixture(QuestionStore& store)
{
    putQuestion(store, 1, u"Самая длинная река?"_s, u"Нил"_s, u"Волга"_s, u"Дон"_s, u"Обь"_s);
    putQuestion(store, 2, u"Столица Мадагаскара?"_s, u"Антананариву"_s, u"Дакар"_s, u"Лима"_s,
                u"Рим"_s);
    putQuestion(store, 3, u"Сколько ног у паука?"_s, u"8"_s, u"6"_s, u"10"_s, u"4"_s);
    putQuestion(store, 4, u"Кто написал «Ревизора»?"_s, u"Гоголь"_s, u"Пушкин"_s, u"Толстой"_s,
                u"Чехов"_s);
    putQuestion(store, 5, u"Где живут лемуры?"_s, u"На Мадагаскаре"_s, u"В Перу"_s, u"В Китае"_s,
                u"В Чили"_s);
    putQuestion(store, 6, u"Сколько ног у паука"_s, u"8"_s, u"6"_s, u"10"_s, u"Да"_s);
}

} // namespace

class TestEditMenu : public QObject, public OpenBaseFixture
{
    Q_OBJECT

    void openFixture()
    {
        putFixture(store());
        form().ReloadCombo();
        form().Timer1_Timer();
    }
    FindWindow& findWith(const QString& typed)
    {
        form().mnuEditFind->trigger();
        FindWindow* w = form().findWindow();
        typeText(w->txtFind, typed);
        return *w;
    }
    int shown() const { return const_cast<TestEditMenu*>(this)->form().shownQuestion(); }

private slots:
    void init() { start(); }
    void cleanup() { stop(); }

    void menu()
    {
        QStringList titles;
        for (QAction* a : form().menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles.indexOf(u"&Правка"_s), titles.indexOf(u"&Вопрос"_s) + 1);
        QMenu* edit = form().findChild<QMenu*>(u"mnuEdit"_s);
        QVERIFY(edit);
        QStringList items;
        for (QAction* a : edit->actions()) {
            if (a->isSeparator())
                continue;
            items << a->objectName();
            QVERIFY2(!a->toolTip().isEmpty() && a->statusTip() == a->toolTip(),
                     qPrintable(a->objectName()));
        }
        QCOMPARE(items,
                 (QStringList{u"mnuEditUndo"_s, u"mnuEditRedo"_s, u"mnuEditCopyQuestion"_s,
                              u"mnuEditPasteQuestion"_s, u"mnuEditFind"_s, u"mnuEditFindNext"_s,
                              u"mnuEditFindPrevious"_s, u"mnuEditReplace"_s, u"mnuEditCheck"_s,
                              u"mnuEditDictionary"_s}));
    }

    // The user's words are there with or without a base.
    void dictionaryOpensWithoutABase()
    {
        form().mnuDataBaseClose_Click();
        form().Timer1_Timer();
        QVERIFY(form().mnuEditDictionary->isEnabled());
        QList<Dialog> opened;
        setDialogHandler([&opened](Dialog which, DialogHost&) { opened << which; });
        form().mnuEditDictionary->trigger();
        setDialogHandler({});
        QCOMPARE(opened, QList<Dialog>{Dialog::Dictionary});
    }

    void enabledWithABase()
    {
        const QList<QAction*> actions{form().mnuEditFind, form().mnuEditFindNext,
                                      form().mnuEditFindPrevious, form().mnuEditReplace,
                                      form().mnuEditCheck};
        form().Timer1_Timer();
        for (QAction* a : actions)
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        form().mnuDataBaseClose_Click();
        form().Timer1_Timer();
        for (QAction* a : actions)
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    }

    // Ctrl+F, a word from an answer, Enter: the question is chosen in the list
    // and shown, and the window stays open over the main window.
    void findAndChoose()
    {
        openFixture();
        FindWindow& w = findWith(u"мадагаскар"_s);
        QVERIFY(w.isVisible());
        QVERIFY(!w.isModal());
        QCOMPARE(w.parentWidget(), &form());
        QCOMPARE(w.found(), (std::vector<int>{2, 5}));
        w.lstFound->setCurrentIndex(w.lstFound->model()->index(1, 0));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w.txtFind, &enter);
        QCOMPARE(form().Combo1->currentText(), u"Вопрос №5"_s);
        QCOMPARE(form().txtQuestion->toPlainText(), u"Где живут лемуры?"_s);
        QCOMPARE(form().txtVersion[0]->toPlainText(), u"На Мадагаскаре"_s);
        QVERIFY(w.isVisible());
        // The same window comes back, with what was typed.
        form().mnuEditFind->trigger();
        QCOMPARE(form().findWindow(), &w);
        QCOMPARE(w.txtFind->text(), u"мадагаскар"_s);
    }

    void nextAndPreviousFromTheMainWindow()
    {
        openFixture();
        // Nothing looked for yet: F3 opens the find window.
        form().mnuEditFindNext->trigger();
        QVERIFY(form().findWindow() && form().findWindow()->isVisible());
        typeText(form().findWindow()->txtFind, u"сколько ног"_s);
        form().chooseQuestion(1);
        form().mnuEditFindNext->trigger();
        QCOMPARE(shown(), 3);
        form().mnuEditFindNext->trigger();
        QCOMPARE(shown(), 6);
        form().mnuEditFindNext->trigger();
        QCOMPARE(shown(), 3);
        form().mnuEditFindPrevious->trigger();
        QCOMPARE(shown(), 6);
        QCOMPARE(form().Combo1->currentText(), u"Вопрос №6"_s);
    }

    // The window's own Delete and Close: the results follow.
    void findFollowsTheBase()
    {
        openFixture();
        FindWindow& w = findWith(u"мадагаскар"_s);
        form().chooseQuestion(2);
        messages().answerNext(Answer::Yes);
        form().cmdDelQuest_Click();
        QTRY_COMPARE(w.found(), std::vector<int>{5});
        QCOMPARE(w.lblCount->text(), u"Найдено: 1"_s);
        messages().answerNext(Answer::No); // "Сохранить изменения ?"
        form().mnuDataBaseClose_Click();
        QTRY_COMPARE(w.lblCount->text(), u"Найдено: 0"_s);
        QVERIFY(w.found().empty());
    }

    // F7, a double-click on a finding: its question is chosen.
    void checkAndChoose()
    {
        openFixture();
        form().mnuEditCheck->trigger();
        CheckWindow* w = form().checkWindow();
        QVERIFY(w && w->isVisible() && !w->isModal());
        QCOMPARE(w->parentWidget(), &form());
        QCOMPARE(rowTexts(w->lstFindings),
                 (QStringList{u"№3: вопрос повторяется: №6"_s, u"№6: повторяет №3"_s}));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        doubleClickRow(w->lstFindings, w->lstFindings->model()->index(0, 0));
        QCOMPARE(form().Combo1->currentText(), u"Вопрос №3"_s);
        QCOMPARE(form().txtQuestion->toPlainText(), u"Сколько ног у паука?"_s);

        // Closed while the repeat goes: F7 brings the same window, checked anew.
        w->close();
        form().chooseQuestion(6);
        messages().answerNext(Answer::Yes);
        form().cmdDelQuest_Click();
        form().mnuEditCheck->trigger();
        QCOMPARE(form().checkWindow(), w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->lblCount->text(), u"Замечаний: 0"_s);

        // Delete all while it is open: nothing left to remark either.
        putQuestion(store(), 6, u"Сколько ног у паука"_s, u"8"_s, u"6"_s, u"10"_s, u"Да"_s);
        form().ReloadCombo();
        QTRY_COMPARE(w->lblCount->text(), u"Замечаний: 2"_s);
        messages().answerNext(Answer::Yes);
        form().cmdDelAllQuest_Click();
        QTRY_COMPARE(w->lblCount->text(), u"Замечаний: 0"_s);
    }

    // What the side windows leave clear: the shown question as a whole, then
    // its answers, where the boxes are on the screen.
    void questionAreas()
    {
        openFixture();
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        const QList<QRect> areas = form().questionAreas();
        QCOMPARE(areas.size(), 2);
        const auto global = [](const QWidget* w) {
            return QRect(w->mapToGlobal(QPoint()), w->size());
        };
        QVERIFY(areas[0].contains(global(form().txtQuestion)));
        for (const QTextEdit* box : form().txtVersion) {
            QVERIFY(areas[0].contains(global(box)));
            QVERIFY(areas[1].contains(global(box)));
        }
        QVERIFY(!areas[1].intersects(global(form().txtQuestion)));
        QVERIFY(!areas[0].intersects(global(form().Combo1)));
    }

    // Working down the check window with the keyboard alone: the later copy
    // of a repeat deleted with Del, the deletion undone with Ctrl+Z, the first
    // copy changed with Ctrl+E; the keyboard stays in the list throughout.
    void fixFromTheCheckWindow()
    {
        openFixture();
        form().show();
        form().mnuEditCheck->trigger();
        CheckWindow* w = form().checkWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->lstFindings->setFocus();
        w->lstFindings->setCurrentIndex(w->lstFindings->model()->index(1, 0));
        QCOMPARE(w->lstFindings->currentIndex().data().toString(), u"№6: повторяет №3"_s);

        messages().answerNext(Answer::Yes);
        QTest::keyClick(w->lstFindings, Qt::Key_Delete);
        QCOMPARE(messages().texts(),
                 QStringList{u"Вы уверены, что хотите удалить этот вопрос ?"_s});
        QVERIFY(!store().isReady(6));
        QVERIFY(store().isReady(3));
        QTRY_COMPARE(w->lblCount->text(), u"Замечаний: 0"_s);

        QTRY_VERIFY(w->isActiveWindow());
        QTest::keyClick(w->lstFindings, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(store().isReady(6));
        QTRY_COMPARE(rowTexts(w->lstFindings),
                     (QStringList{u"№3: вопрос повторяется: №6"_s, u"№6: повторяет №3"_s}));

        w->lstFindings->setCurrentIndex(w->lstFindings->model()->index(0, 0));
        QTest::keyClick(w->lstFindings, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(dialogs().count(Dialog::Question), 1);
        QCOMPARE(dialogs().openings.back().title, u"Изменение вопроса №3"_s);
        QCOMPARE(shown(), 3);
        QTRY_VERIFY(w->isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), w->lstFindings);
    }
};

QBE_UI_TEST_MAIN(TestEditMenu)
#include "tst_editmenu.moc"
