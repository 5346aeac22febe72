// The main window's commands from the find and check windows over a fake host:
// each key from the list and from the find window's text box, on the chosen
// entry's question; the entries' context menu by the right button, the menu
// key and Shift+F10; and the keyboard back where it was after a dialog.

#include "UiTestSupport.h"

#include "ui/side/CheckWindow.h"
#include "ui/side/FindWindow.h"
#include "ui/side/SideCommands.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>

#include <memory>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::ui;
using namespace qb::test;

namespace {

// Findings: the information (the base's own), a repeat 2/5, equal answers in 3.
void putFixture(QuestionStore& store)
{
    putQuestion(store, 1, u"Столица Мадагаскара?"_s, u"Антананариву"_s, u"Дакар"_s, u"Лима"_s,
                u"Рим"_s);
    putQuestion(store, 2, u"Где живут лемуры?"_s, u"На Мадагаскаре"_s, u"В Перу"_s, u"В Китае"_s,
                u"В Чили"_s);
    putQuestion(store, 3, u"Остров Мадагаскар в каком океане?"_s, u"Индийский"_s, u"Тихий"_s,
                u"тихий"_s, u"Северный"_s);
    putQuestion(store, 5, u"где живут лемуры"_s, u"Мадагаскар"_s, u"Перу"_s, u"Китай"_s, u"Чили"_s);
    store.BaseInformation[Author] = u"Автор\tс табуляцией"_s;
}

} // namespace

class TestSideCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeHost> m_host;
    FakeHost& host() { return *m_host; }

    // The window shown and active, its list's current entry the one of
    // `question`, the keyboard in the list or the find window's text box.
    QWidget* prepare(const QString& window, int question, const QString& focus,
                     std::unique_ptr<QWidget>& keep)
    {
        QListView* list = nullptr;
        QWidget* text = nullptr;
        if (window == u"check"_s) {
            auto* w = new CheckWindow(host());
            list = w->lstFindings;
            keep.reset(w);
        } else {
            auto* w = new FindWindow(host());
            keep.reset(w);
            w->show();
            typeText(w->txtFind, u"мадагаскар"_s);
            list = w->lstFound;
            text = w->txtFind;
        }
        keep->show();
        keep->activateWindow();
        if (!QTest::qWaitForWindowActive(keep.get()))
            return nullptr;
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            const QString entry = list->model()->index(r, 0).data().toString();
            const bool match = question == 0 ? !entry.startsWith(u'№')
                                             : entry.startsWith(u"№%1 "_s.arg(question)) ||
                                                   entry.startsWith(u"№%1:"_s.arg(question));
            if (match) {
                list->setCurrentIndex(list->model()->index(r, 0));
                break;
            }
        }
        QWidget* target = focus == u"text"_s ? text : list;
        target->setFocus();
        host().calls.clear();
        return target;
    }

private slots:
    void init()
    {
        m_host = std::make_unique<FakeHost>();
        putFixture(host().store());
    }
    void cleanup() { m_host.reset(); }

    void keys_data()
    {
        QTest::addColumn<QString>("window"); // "check", "find"
        QTest::addColumn<int>("question");   // of the current entry; 0 the base's own
        QTest::addColumn<QString>("focus");  // "list", "text"
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QStringList>("calls");
        const auto row = [](const char* name, const QString& window, int question,
                            const QString& focus, QKeySequence key, QStringList calls) {
            QTest::newRow(name) << window << question << focus << key << calls;
        };
        const QString check = u"check"_s, find = u"find"_s, list = u"list"_s, text = u"text"_s;
        const QKeySequence ctrlE(Qt::CTRL | Qt::Key_E), del(Qt::Key_Delete);
        row("check: Ctrl+E edits the entry's question", check, 3, list, ctrlE,
            {u"chooseQuestion 3"_s, u"Edit 3"_s});
        row("check: Del deletes it", check, 5, list, del, {u"chooseQuestion 5"_s, u"Delete 5"_s});
        row("check: Ctrl+E on the base's entry: the information", check, 0, list, ctrlE,
            {u"Information 0"_s});
        row("check: Del on the base's entry: nothing", check, 0, list, del, {});
        row("check: Ctrl+Z undoes in the base", check, 3, list, QKeySequence(Qt::CTRL | Qt::Key_Z),
            {u"Undo 0"_s});
        row("check: Ctrl+Y redoes", check, 3, list, QKeySequence(Qt::CTRL | Qt::Key_Y),
            {u"Redo 0"_s});
        row("check: Ctrl+Shift+Z redoes", check, 3, list,
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), {u"Redo 0"_s});
        row("check: F7", check, 3, list, QKeySequence(Qt::Key_F7), {u"Check 0"_s});
        row("check: Ctrl+F", check, 3, list, QKeySequence(Qt::CTRL | Qt::Key_F), {u"Find 0"_s});
        row("check: F3", check, 3, list, QKeySequence(Qt::Key_F3), {u"FindNext 0"_s});
        row("check: Shift+F3", check, 3, list, QKeySequence(Qt::SHIFT | Qt::Key_F3),
            {u"FindPrevious 0"_s});
        row("find: Ctrl+E from the list", find, 2, list, ctrlE,
            {u"chooseQuestion 2"_s, u"Edit 2"_s});
        row("find: Del from the list", find, 3, list, del, {u"chooseQuestion 3"_s, u"Delete 3"_s});
        row("find: Ctrl+E from the text box too", find, 3, text, ctrlE,
            {u"chooseQuestion 3"_s, u"Edit 3"_s});
        row("find: Del in the text box is the box's", find, 3, text, del, {});
        row("find: Ctrl+Z in the text box is the box's", find, 3, text,
            QKeySequence(Qt::CTRL | Qt::Key_Z), {});
        row("find: Ctrl+Z from the list undoes in the base", find, 3, list,
            QKeySequence(Qt::CTRL | Qt::Key_Z), {u"Undo 0"_s});
        row("find: F7 from the text box", find, 3, text, QKeySequence(Qt::Key_F7), {u"Check 0"_s});
    }

    void keys()
    {
        QFETCH(QString, window);
        QFETCH(int, question);
        QFETCH(QString, focus);
        QFETCH(QKeySequence, key);
        QFETCH(QStringList, calls);
        std::unique_ptr<QWidget> keep;
        QWidget* target = prepare(window, question, focus, keep);
        QVERIFY(target);
        const QKeyCombination combination = key[0];
        QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
        QCOMPARE(host().calls, calls);
    }

    // The text box's own keys work on its text, not the base.
    void textBoxKeepsItsEditing()
    {
        std::unique_ptr<QWidget> keep;
        QWidget* target = prepare(u"find"_s, 3, u"text"_s, keep);
        QVERIFY(target);
        auto* box = qobject_cast<QLineEdit*>(target);
        box->setCursorPosition(0);
        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(box->text(), u"адагаскар"_s);
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(box->text(), u"мадагаскар"_s);
        QVERIFY(host().calls.filter(u"Undo"_s).isEmpty());
    }

    // An entry whose question went before the list was checked again acts on
    // nothing, not on the question the main window shows.
    void staleEntry_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Del") << int(Qt::Key_Delete);
        QTest::newRow("Ctrl+E") << int(Qt::Key_E);
    }

    void staleEntry()
    {
        QFETCH(int, key);
        std::unique_ptr<QWidget> keep;
        QWidget* list = prepare(u"check"_s, 3, u"list"_s, keep);
        QVERIFY(list);
        host().shown = 1;
        host().store().freeQuest(3);
        QTest::keyClick(list, Qt::Key(key),
                        key == Qt::Key_E ? Qt::ControlModifier : Qt::NoModifier);
        QCOMPARE(host().calls, QStringList{u"chooseQuestion 3"_s});
    }

    // Some desktops give text boxes keys such as Ctrl+E (the end of the line):
    // the commands still come first, but for Del and undo.
    void boxThatClaimsKeys()
    {
        struct GreedyBox : QLineEdit
        {
            using QLineEdit::QLineEdit;
            bool event(QEvent* e) override
            {
                if (e->type() == QEvent::ShortcutOverride) {
                    e->accept();
                    return true;
                }
                return QLineEdit::event(e);
            }
        };
        std::unique_ptr<QWidget> keep;
        QWidget* list = prepare(u"find"_s, 2, u"list"_s, keep);
        QVERIFY(list);
        auto* box = new GreedyBox(keep.get());
        keep->hide(); // boxes are looked for whenever the window shows
        keep->show();
        keep->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(keep.get()));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_E, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_F7);
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(host().calls, (QStringList{u"chooseQuestion 2"_s, u"Edit 2"_s, u"Check 2"_s}));
    }

    // A dialog a command opens takes the keyboard; afterwards it is back in
    // the side window's list, where the user goes on.
    void keyboardComesBack()
    {
        std::unique_ptr<QWidget> keep;
        QWidget* target = prepare(u"check"_s, 3, u"list"_s, keep);
        QVERIFY(target);
        QWidget other;
        host().onCommand = [&other](HostCommand) {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            other.hide();
        };
        QTest::keyClick(target, Qt::Key_E, Qt::ControlModifier);
        QTRY_VERIFY(keep->isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), target);
    }

    // The entry's menu: by the right button, the menu key and Shift+F10, on the
    // entry under the pointer or the current one; its commands act on that entry.
    void contextMenu_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("right button") << u"mouse"_s;
        QTest::newRow("menu key") << u"menu key"_s;
        QTest::newRow("Shift+F10") << u"Shift+F10"_s;
    }

    void contextMenu()
    {
        QFETCH(QString, way);
        std::unique_ptr<QWidget> keep;
        QWidget* target = prepare(u"find"_s, 1, u"list"_s, keep);
        QVERIFY(target);
        auto* list = static_cast<QListView*>(target);
        const QModelIndex third = list->model()->index(2, 0); // question 3
        QStringList shown;
        QTimer::singleShot(0, this, [&shown] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shown = menuTexts(*menu);
                for (QAction* a : menu->actions()) {
                    if (a->text() == u"Изменить..."_s)
                        a->trigger();
                }
                menu->close();
            }
        });
        if (way == u"mouse"_s) {
            const QPoint at = list->visualRect(third).center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                    list->viewport()->mapToGlobal(at));
            QApplication::sendEvent(list->viewport(), &event);
        } else {
            list->setCurrentIndex(third);
            if (way == u"menu key"_s) {
                // What the window system sends for the key: at the current entry.
                const QPoint at = list->visualRect(third).center();
                QContextMenuEvent event(QContextMenuEvent::Keyboard, at, list->mapToGlobal(at));
                QApplication::sendEvent(list, &event);
            } else {
                QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
            }
        }
        QCOMPARE(shown, (QStringList{u"Изменить..."_s, u"Удалить"_s}));
        QCOMPARE(host().calls, (QStringList{u"chooseQuestion 3"_s, u"Edit 3"_s}));
        QCOMPARE(list->currentIndex(), third);
    }

    // The base's own entry can be changed through its record, not deleted.
    void baseEntryMenu()
    {
        CheckWindow w(host());
        const std::unique_ptr<QMenu> menu(w.commands().createMenu(0));
        QVERIFY(menu);
        QCOMPARE(menuTexts(*menu), QStringList{u"Изменить..."_s});
        QVERIFY(!w.commands().createMenu(w.lstFindings->model()->rowCount()));
    }
};

QBE_UI_TEST_MAIN(TestSideCommands)
#include "tst_sidecommands.moc"
