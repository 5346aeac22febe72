// The find window over a fake host: what it finds as the user types, folded or
// letter for letter, its list and count, choosing, F3 and Shift+F3, and
// following the base.

#include "UiTestSupport.h"

#include "ui/dialogs/BaseWatch.h"
#include "ui/dialogs/FindWindow.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>

#include <memory>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::ui;
using namespace qb::test;

namespace {

// 1, 2, 5 and 7 are held; 3, 4 and 6 free.
void putFixture(QuestionStore& store)
{
    putQuestion(store, 1, u"Столица Мадагаскара?"_s, u"Антананариву"_s, u"Дакар"_s, u"Лима"_s,
                u"Рим"_s);
    putQuestion(store, 2, u"Какой остров больше?"_s, u"Гренландия"_s, u"мадагаскар"_s,
                u"Калимантан"_s, u"Суматра"_s);
    putQuestion(store, 5, u"Ёжик в тумане — это мультфильм?"_s, u"Да"_s, u"Нет"_s, u"Книга"_s,
                u"Песня"_s);
    putQuestion(store, 7, u"Кто автор «Ежика в тумане»"_s, u"Норштейн"_s, u"Котёночкин"_s,
                u"Хитрук"_s, u"Бардин"_s);
}

void pressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
}

} // namespace

class TestFindWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeHost> m_host;
    FakeHost& host() { return *m_host; }

private slots:
    void init()
    {
        m_host = std::make_unique<FakeHost>();
        putFixture(host().store());
    }
    void cleanup() { m_host.reset(); }

    void controls()
    {
        FindWindow w(host());
        QCOMPARE(besideWindowFaults(w, host().owner, u"Поиск"_s,
                                    {w.txtFind, w.chkExact, w.lstFound, w.lblCount}),
                 QString());
        QCOMPARE(w.txtFind->accessibleName(), u"Искать"_s);
        QCOMPARE(w.chkExact->text(), u"Точное совпадение"_s);
        QVERIFY(!w.chkExact->isChecked());
        QCOMPARE(w.lstFound->accessibleName(), u"Найденные вопросы"_s);
        QCOMPARE(w.lblCount->text(), u"Найдено: 0"_s);
    }

    void finds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QList<int>>("found");
        QTest::newRow("text and answer, any case") << u"МАДАГАСКАР"_s << false << QList<int>{1, 2};
        QTest::newRow("yo as ye") << u"ежик"_s << false << QList<int>{5, 7};
        QTest::newRow("punctuation and spaces folded")
            << u"ёжик, в  тумане"_s << false << QList<int>{5};
        QTest::newRow("a word's edge") << u"лима "_s << false << QList<int>{1};
        QTest::newRow("letters inside words") << u"ма"_s << false << QList<int>{1, 2, 5, 7};
        QTest::newRow("exact: case counts") << u"Мадагаскар"_s << true << QList<int>{1};
        QTest::newRow("exact: yo counts") << u"Ёжик"_s << true << QList<int>{5};
        QTest::newRow("exact: punctuation counts") << u"«Ежика"_s << true << QList<int>{7};
        QTest::newRow("nothing") << u"Париж"_s << false << QList<int>{};
        QTest::newRow("only punctuation finds nothing") << u" — "_s << false << QList<int>{};
    }
    void finds()
    {
        QFETCH(QString, typed);
        QFETCH(bool, exact);
        QFETCH(QList<int>, found);
        FindWindow w(host());
        w.chkExact->setChecked(exact);
        typeText(w.txtFind, typed);
        QCOMPARE(QList<int>(w.found().begin(), w.found().end()), found);
        QCOMPARE(w.lblCount->text(), u"Найдено: "_s + QString::number(found.size()));
        QStringList expected;
        for (int n : found)
            expected << u"№%1  "_s.arg(n) + host().store().QuestText[std::size_t(n)];
        QCOMPARE(rowTexts(w.lstFound), expected);
    }

    // Each key narrows or widens what was found; unticking the box folds again.
    void followsTyping()
    {
        FindWindow w(host());
        typeText(w.txtFind, u"к"_s);
        QCOMPARE(w.found(), (std::vector<int>{1, 2, 5, 7}));
        typeText(w.txtFind, u"о"_s);
        QCOMPARE(w.found(), (std::vector<int>{2, 7}));
        pressKey(w.txtFind, Qt::Key_Backspace);
        QCOMPARE(w.found(), (std::vector<int>{1, 2, 5, 7}));
        w.txtFind->setText(u"Ежик"_s);
        QCOMPARE(w.found(), (std::vector<int>{5, 7}));
        w.chkExact->setChecked(true);
        QCOMPARE(w.found(), std::vector<int>{7});
        w.chkExact->setChecked(false);
        QCOMPARE(w.found(), (std::vector<int>{5, 7}));
        w.txtFind->clear();
        QCOMPARE(w.lblCount->text(), u"Найдено: 0"_s);
    }

    // Unticking "Точное совпадение" searches the whole base again: what the
    // exact search left out may match once folded.
    void exactThenFolded_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("exact");
        QTest::addColumn<QList<int>>("folded");
        QTest::newRow("capital letter") << u"Ежик"_s << QList<int>{7} << QList<int>{5, 7};
        QTest::newRow("small letters, found inside the folded")
            << u"мадагаскар"_s << QList<int>{2} << QList<int>{1, 2};
    }
    void exactThenFolded()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, exact);
        QFETCH(QList<int>, folded);
        FindWindow w(host());
        w.chkExact->setChecked(true);
        typeText(w.txtFind, typed);
        QCOMPARE(QList<int>(w.found().begin(), w.found().end()), exact);
        w.chkExact->setChecked(false);
        QCOMPARE(QList<int>(w.found().begin(), w.found().end()), folded);
    }

    void choosing()
    {
        FindWindow w(host());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        typeText(w.txtFind, u"мадагаскар"_s);
        // Enter in the text box: the first entry.
        pressKey(w.txtFind, Qt::Key_Return);
        QCOMPARE(host().calls, QStringList{u"chooseQuestion 1"_s});
        // A double-click on an entry, and Enter on the list's current entry.
        doubleClickRow(w.lstFound, w.lstFound->model()->index(1, 0));
        QCOMPARE(host().calls.last(), u"chooseQuestion 2"_s);
        w.lstFound->setCurrentIndex(w.lstFound->model()->index(0, 0));
        pressKey(w.lstFound, Qt::Key_Return);
        QCOMPARE(host().calls.last(), u"chooseQuestion 1"_s);
        QVERIFY(w.isVisible()); // it stays open
    }

    // From the question the main window shows, round at either end.
    void nextAndPrevious_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("chosen");
        QTest::newRow("next from none") << 0 << true << 1;
        QTest::newRow("next from a match") << 2 << true << 5;
        QTest::newRow("next from between") << 3 << true << 5;
        QTest::newRow("next from the last, round") << 7 << true << 1;
        QTest::newRow("previous from a match") << 5 << false << 2;
        QTest::newRow("previous from between") << 6 << false << 5;
        QTest::newRow("previous from the first, round") << 1 << false << 7;
    }
    void nextAndPrevious()
    {
        QFETCH(int, shown);
        QFETCH(bool, forward);
        QFETCH(int, chosen);
        FindWindow w(host());
        typeText(w.txtFind, u"ма"_s); // 1, 2, 5, 7
        host().shown = shown;
        QVERIFY(forward ? w.findNext() : w.findPrevious());
        QCOMPARE(host().calls, QStringList{u"chooseQuestion "_s + QString::number(chosen)});
        const int row =
            int(std::find(w.found().begin(), w.found().end(), chosen) - w.found().begin());
        QCOMPARE(w.lstFound->currentIndex().row(), row);
    }

    void keysInTheWindow()
    {
        FindWindow w(host());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        typeText(w.txtFind, u"ежик"_s); // 5, 7
        QTest::keyClick(&w, Qt::Key_F3);
        QTest::keyClick(&w, Qt::Key_F3);
        QTest::keyClick(&w, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(host().calls, (QStringList{u"chooseQuestion 5"_s, u"chooseQuestion 7"_s,
                                            u"chooseQuestion 5"_s}));
        w.txtFind->clear();
        QVERIFY(!w.findNext()); // nothing found: nothing chosen
        QCOMPARE(host().calls.size(), 3);
    }

    // After a change the same text is looked for again in the new base (not
    // only among the old results); a close empties the list.
    void followsTheBase()
    {
        FindWindow w(host());
        w.show();
        typeText(w.txtFind, u"тумане"_s);
        QCOMPARE(w.found(), (std::vector<int>{5, 7}));
        QuestionStore& store = host().store();
        store.freeQuest(5);
        putQuestion(store, 3, u"Туман над рекой"_s, u"а"_s, u"б"_s, u"в"_s, u"в тумане"_s);
        host().baseWatch().tellChanged();
        QTRY_COMPARE(w.found(), (std::vector<int>{3, 7}));
        // Narrowing after the change works from the new results.
        typeText(w.txtFind, u" "_s);
        QCOMPARE(w.found(), (std::vector<int>{3, 7}));
        QCOMPARE(rowTexts(w.lstFound).first(), u"№3  Туман над рекой"_s);

        host().baseWatch().tellClosed();
        QTRY_COMPARE(w.lblCount->text(), u"Найдено: 0"_s);
        QCOMPARE(w.lstFound->model()->rowCount(), 0);
        QCOMPARE(w.txtFind->text(), u"тумане "_s); // what was typed stays
        host().baseWatch().tellChanged();
        QTRY_COMPARE(w.found(), (std::vector<int>{3, 7}));
    }

    // Saves and list refills tell of changes too: where nothing changed, the
    // list keeps its entries and the row the user is on.
    void keepsItsPlaceWithoutAChange()
    {
        FindWindow w(host());
        w.show();
        typeText(w.txtFind, u"тумане"_s);
        w.lstFound->setCurrentIndex(w.lstFound->model()->index(1, 0));
        QSignalSpy resets(w.lstFound->model(), &QAbstractItemModel::modelReset);
        host().baseWatch().tellChanged();
        QTest::qWait(20);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(w.lstFound->currentIndex().row(), 1);
    }

    // Closed, the window does not look again at every change; opened again, or
    // asked for the next question, it does first.
    void catchesUpWhenOpened_data()
    {
        QTest::addColumn<bool>("byNext"); // F3 in the main window instead of opening it
        QTest::newRow("opened again") << false;
        QTest::newRow("next question") << true;
    }
    void catchesUpWhenOpened()
    {
        QFETCH(bool, byNext);
        FindWindow w(host());
        w.show();
        typeText(w.txtFind, u"ежик"_s);
        QCOMPARE(w.found(), (std::vector<int>{5, 7}));
        w.hide();
        host().store().freeQuest(5);
        host().baseWatch().tellChanged();
        QTest::qWait(20);
        QCOMPARE(w.found(), (std::vector<int>{5, 7})); // nothing done while closed
        if (byNext) {
            host().shown = 1;
            QVERIFY(w.findNext());
            QCOMPARE(host().calls, QStringList{u"chooseQuestion 7"_s});
        } else {
            w.show();
        }
        QCOMPARE(w.found(), std::vector<int>{7});
    }
};

QBE_UI_TEST_MAIN(TestFindWindow)
#include "tst_findwindow.moc"
