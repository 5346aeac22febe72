// The find window over a fake host: what it finds as the user types with each
// option, its list (the field that matched) and count, choosing with the match
// selected, F3 and Shift+F3 round the ends, following the base at the entry the
// user was on, and replacing.

#include "UiTestSupport.h"

#include "ui/dialogs/BaseWatch.h"
#include "ui/dialogs/FindWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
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

// The host's calls of one kind ("chooseQuestion", "select", ...).
QStringList callsOf(const QStringList& calls, const QString& kind)
{
    QStringList out;
    for (const QString& c : calls) {
        if (c.startsWith(kind + u' '))
            out << c;
    }
    return out;
}

QStringList questionTexts(const QuestionStore& store, int n)
{
    return {store.QuestText[std::size_t(n)], store.QuestVersions[std::size_t(n)][0],
            store.QuestVersions[std::size_t(n)][1], store.QuestVersions[std::size_t(n)][2],
            store.QuestVersions[std::size_t(n)][3]};
}

// Options as a short code: e exact, w whole word, q in questions, a in answers.
void setOptions(FindWindow& w, const QString& code)
{
    w.chkExact->setChecked(code.contains(u'e'));
    w.chkWholeWord->setChecked(code.contains(u'w'));
    w.cmbWhere->setCurrentIndex(code.contains(u'q') ? 1 : code.contains(u'a') ? 2 : 0);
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
        QCOMPARE(
            besideWindowFaults(w, host().owner, u"Поиск"_s,
                               {w.txtFind, w.txtReplace, w.chkExact, w.chkWholeWord, w.cmbWhere,
                                w.cmdReplace, w.cmdReplaceAll, w.lstFound, w.lblCount}),
            QString());
        QCOMPARE(w.txtFind->accessibleName(), u"Искать"_s);
        QCOMPARE(w.txtReplace->accessibleName(), u"Заменить на"_s);
        QCOMPARE(w.chkExact->text(), u"Точное совпадение"_s);
        QCOMPARE(w.chkWholeWord->text(), u"Слово целиком"_s);
        QVERIFY(!w.chkExact->isChecked());
        QVERIFY(!w.chkWholeWord->isChecked());
        QCOMPARE(w.cmbWhere->accessibleName(), u"Где искать"_s);
        QStringList where;
        for (int i = 0; i < w.cmbWhere->count(); ++i)
            where << w.cmbWhere->itemText(i);
        QCOMPARE(where, (QStringList{u"в вопросах и ответах"_s, u"в вопросах"_s, u"в ответах"_s}));
        QCOMPARE(w.cmbWhere->currentIndex(), 0);
        QCOMPARE(w.cmdReplace->text().remove(u'&'), u"Заменить"_s);
        QCOMPARE(w.cmdReplaceAll->text().remove(u'&'), u"Заменить все"_s);
        QCOMPARE(w.lstFound->accessibleName(), u"Найденные вопросы"_s);
        QCOMPARE(w.lblCount->text(), u"Найдено: 0"_s);
        QCOMPARE(unnamedControls(&w).join(u"; "_s), QString());

        // Finding, the replace box and its buttons are away; replacing, there.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (bool replacing : {false, true, false}) {
            w.showReplace(replacing);
            for (QWidget* c : QList<QWidget*>{w.txtReplace, w.cmdReplace, w.cmdReplaceAll})
                QVERIFY2(c->isVisible() == replacing, qPrintable(c->objectName()));
            QVERIFY(w.txtFind->isVisible() && w.lstFound->isVisible());
            QCOMPARE(w.windowTitle(), u"Поиск"_s);
        }
    }

    // Rows: "№N  " and the question's text, or the answer that matched.
    void finds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("text and answer, any case")
            << u"МАДАГАСКАР"_s << u""_s
            << QStringList{u"№1  Столица Мадагаскара?"_s, u"№2  ответ 2: мадагаскар"_s};
        QTest::newRow("yo as ye") << u"ежик"_s << u""_s
                                  << QStringList{u"№5  Ёжик в тумане — это мультфильм?"_s,
                                                 u"№7  Кто автор «Ежика в тумане»"_s};
        QTest::newRow("several words in any order")
            << u"тумане, ёжик"_s << u""_s
            << QStringList{u"№5  Ёжик в тумане — это мультфильм?"_s,
                           u"№7  Кто автор «Ежика в тумане»"_s};
        QTest::newRow("several words across text and answer")
            << u"остров калимантан"_s << u""_s << QStringList{u"№2  Какой остров больше?"_s};
        QTest::newRow("the correct answer")
            << u"антананариву"_s << u""_s << QStringList{u"№1  верный ответ: Антананариву"_s};
        QTest::newRow("a word's edge")
            << u"лима "_s << u""_s << QStringList{u"№1  ответ 3: Лима"_s};
        QTest::newRow("letters inside words")
            << u"ма"_s << u""_s
            << QStringList{u"№1  Столица Мадагаскара?"_s, u"№2  ответ 2: мадагаскар"_s,
                           u"№5  Ёжик в тумане — это мультфильм?"_s,
                           u"№7  Кто автор «Ежика в тумане»"_s};
        QTest::newRow("whole word")
            << u"ежик"_s << u"w"_s << QStringList{u"№5  Ёжик в тумане — это мультфильм?"_s};
        QTest::newRow("whole word, in an answer")
            << u"да"_s << u"w"_s << QStringList{u"№5  верный ответ: Да"_s};
        QTest::newRow("in questions")
            << u"мадагаскар"_s << u"q"_s << QStringList{u"№1  Столица Мадагаскара?"_s};
        QTest::newRow("in answers")
            << u"мадагаскар"_s << u"a"_s << QStringList{u"№2  ответ 2: мадагаскар"_s};
        QTest::newRow("exact, in answers")
            << u"ё"_s << u"ea"_s << QStringList{u"№7  ответ 2: Котёночкин"_s};
        QTest::newRow("exact: case counts")
            << u"Мадагаскар"_s << u"e"_s << QStringList{u"№1  Столица Мадагаскара?"_s};
        QTest::newRow("exact: yo counts")
            << u"Ёжик"_s << u"e"_s << QStringList{u"№5  Ёжик в тумане — это мультфильм?"_s};
        QTest::newRow("exact: punctuation counts")
            << u"«Ежика"_s << u"e"_s << QStringList{u"№7  Кто автор «Ежика в тумане»"_s};
        QTest::newRow("exact, whole word")
            << u"Рим"_s << u"ew"_s << QStringList{u"№1  ответ 4: Рим"_s};
        QTest::newRow("nothing") << u"Париж"_s << u""_s << QStringList{};
        QTest::newRow("only punctuation finds nothing") << u" — "_s << u""_s << QStringList{};
    }
    void finds()
    {
        QFETCH(QString, typed);
        QFETCH(QString, options);
        QFETCH(QStringList, rows);
        FindWindow w(host());
        setOptions(w, options);
        typeText(w.txtFind, typed);
        QCOMPARE(rowTexts(w.lstFound), rows);
        QCOMPARE(w.lblCount->text(), u"Найдено: "_s + QString::number(rows.size()));
        QCOMPARE(int(w.found().size()), rows.size());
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
        QCOMPARE(callsOf(host().calls, u"chooseQuestion"_s), QStringList{u"chooseQuestion 1"_s});
        // A double-click on an entry, and Enter on the list's current entry.
        doubleClickRow(w.lstFound, w.lstFound->model()->index(1, 0));
        QCOMPARE(callsOf(host().calls, u"chooseQuestion"_s).last(), u"chooseQuestion 2"_s);
        w.lstFound->setCurrentIndex(w.lstFound->model()->index(0, 0));
        pressKey(w.lstFound, Qt::Key_Return);
        QCOMPARE(callsOf(host().calls, u"chooseQuestion"_s).last(), u"chooseQuestion 1"_s);
        QVERIFY(w.isVisible()); // it stays open
    }

    // From the question the main window shows, round at either end.
    void nextAndPrevious_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("note");
        const QString ahead = u". Поиск продолжен с начала"_s;
        const QString back = u". Поиск продолжен с конца"_s;
        QTest::newRow("next from none") << 0 << true << 1 << QString();
        QTest::newRow("next from a match") << 2 << true << 5 << QString();
        QTest::newRow("next from between") << 3 << true << 5 << QString();
        QTest::newRow("next from the last, round") << 7 << true << 1 << ahead;
        QTest::newRow("previous from a match") << 5 << false << 2 << QString();
        QTest::newRow("previous from between") << 6 << false << 5 << QString();
        QTest::newRow("previous from the first, round") << 1 << false << 7 << back;
    }
    void nextAndPrevious()
    {
        QFETCH(int, shown);
        QFETCH(bool, forward);
        QFETCH(int, chosen);
        QFETCH(QString, note);
        FindWindow w(host());
        typeText(w.txtFind, u"ма"_s); // 1, 2, 5, 7
        host().shown = shown;
        QVERIFY(forward ? w.findNext() : w.findPrevious());
        QCOMPARE(callsOf(host().calls, u"chooseQuestion"_s),
                 QStringList{u"chooseQuestion "_s + QString::number(chosen)});
        QCOMPARE(w.lblCount->text(), u"Найдено: 4"_s + note);
        const int row =
            int(std::find(w.found().begin(), w.found().end(), chosen) - w.found().begin());
        QCOMPARE(w.lstFound->currentIndex().row(), row);
        // The next step that goes round no end says nothing of it.
        host().shown = 2;
        QVERIFY(w.findNext());
        QCOMPARE(w.lblCount->text(), u"Найдено: 4"_s);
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
        QCOMPARE(
            callsOf(host().calls, u"chooseQuestion"_s),
            (QStringList{u"chooseQuestion 5"_s, u"chooseQuestion 7"_s, u"chooseQuestion 5"_s}));
        w.txtFind->clear();
        const qsizetype calls = host().calls.size();
        QVERIFY(!w.findNext()); // nothing found: nothing chosen
        QCOMPARE(host().calls.size(), calls);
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
        QCOMPARE(rowTexts(w.lstFound).first(), u"№3  ответ 4: в тумане"_s);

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
            QCOMPARE(callsOf(host().calls, u"chooseQuestion"_s),
                     QStringList{u"chooseQuestion 7"_s});
        } else {
            w.show();
        }
        QCOMPARE(w.found(), std::vector<int>{7});
    }
};

QBE_UI_TEST_MAIN(TestFindWindow)
#include "tst_findwindow.moc"
