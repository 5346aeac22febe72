// The find window over a fake host: what it finds as the user types with each
// option, its list (the field that matched) and count, choosing with the match
// selected, F3 and Shift+F3 round the ends, following the base at the entry the
// user was on, and replacing.

#include "UiTestSupport.h"

#include "ui/side/BaseWatch.h"
#include "ui/side/FindWindow.h"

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

    // Choosing an entry selects its first match in the main window's box of
    // that field; several words: the first of them in the text.
    void selectsTheMatch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("selected");
        QTest::newRow("in the text") << u"мадагаскара"_s << u""_s << u"select 0 8 11"_s;
        QTest::newRow("in an answer") << u"дакар"_s << u""_s << u"select 2 0 5"_s;
        QTest::newRow("folded, as the text holds it")
            << u"столица мадагаскара"_s << u"p"_s << u"select 0 0 19"_s;
        QTest::newRow("whole word in answers") << u"рим"_s << u"wa"_s << u"select 4 0 3"_s;
        QTest::newRow("several words: the first in the text")
            << u"мадагаскара столица"_s << u""_s << u"select 0 0 7"_s;
    }
    void selectsTheMatch()
    {
        QFETCH(QString, typed);
        QFETCH(QString, options);
        QFETCH(QString, selected);
        FindWindow w(host());
        setOptions(w, options);
        w.showReplace(options.contains(u'p')); // replacing, words are one text
        typeText(w.txtFind, typed);
        QCOMPARE(w.found().front(), 1);
        pressKey(w.txtFind, Qt::Key_Return);
        QCOMPARE(host().calls, (QStringList{u"chooseQuestion 1"_s, selected}));
    }

    // After a change the entry the user was on stays chosen, at the same
    // height in the list; gone, the one after it takes its place.
    void keepsItsPlaceAfterAChange()
    {
        QuestionStore& store = host().store();
        for (int n = 10; n < 90; ++n)
            putQuestion(store, n, u"Кот номер %1"_s.arg(n), u"а"_s, u"б"_s, u"в"_s, u"г"_s);
        FindWindow w(host());
        w.resize(500, 400);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        typeText(w.txtFind, u"кот номер"_s); // 10..89
        QCOMPARE(w.found().size(), std::size_t(80));
        const int row = w.found().size() / 2; // question 50
        w.lstFound->scrollTo(w.lstFound->model()->index(row - 3, 0),
                             QAbstractItemView::PositionAtTop);
        w.lstFound->setCurrentIndex(w.lstFound->model()->index(row, 0));
        const int fromTop = row - w.lstFound->indexAt({0, 0}).row();
        QCOMPARE(fromTop, 3);
        const auto current = [&w] {
            return w.found()[std::size_t(w.lstFound->currentIndex().row())];
        };
        const auto height = [&w] {
            return w.lstFound->currentIndex().row() - w.lstFound->indexAt({0, 0}).row();
        };
        QCOMPARE(current(), 50);

        // Entries above go and come: the same question, at the same height.
        store.freeQuest(12);
        store.freeQuest(13);
        host().baseWatch().tellChanged();
        QTRY_COMPARE(w.found().size(), std::size_t(78));
        QCOMPARE(current(), 50);
        QCOMPARE(height(), 3);
        putQuestion(store, 5, u"Кот номер пять"_s, u"а"_s, u"б"_s, u"в"_s, u"г"_s);
        host().baseWatch().tellChanged(std::vector<int>{5});
        QTRY_COMPARE(w.found().size(), std::size_t(79));
        QCOMPARE(current(), 50);
        QCOMPARE(height(), 3);

        // It no longer matches: the one after it.
        store.QuestText[50] = u"Пёс"_s;
        host().baseWatch().tellChanged();
        QTRY_COMPARE(w.found().size(), std::size_t(78));
        QCOMPARE(current(), 51);
        QCOMPARE(height(), 3);
        // The last one goes: the one before it is the last.
        w.lstFound->setCurrentIndex(w.lstFound->model()->index(77, 0));
        store.freeQuest(89);
        host().baseWatch().tellChanged();
        QTRY_COMPARE(w.found().size(), std::size_t(77));
        QCOMPARE(current(), 88);
    }

    // "Заменить все" with each option: what the store holds after, the one
    // change it asked for, and the count.
    void replacesAll_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("with");
        QTest::addColumn<int>("number"); // the question looked at after
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("caption");
        QTest::newRow("folded: any case, every field")
            << u"мадагаскар"_s << u""_s << u"Борнео"_s << 2
            << QStringList{u"Какой остров больше?"_s, u"Гренландия"_s, u"Борнео"_s, u"Калимантан"_s,
                           u"Суматра"_s}
            << u"замена (2)"_s;
        QTest::newRow("folded: yo, one text")
            << u"ежик в тумане"_s << u""_s << u"Ёжик в туманности"_s << 5
            << QStringList{u"Ёжик в туманности — это мультфильм?"_s, u"Да"_s, u"Нет"_s, u"Книга"_s,
                           u"Песня"_s}
            << u"замена (1)"_s;
        QTest::newRow("whole word") << u"да"_s << u"w"_s << u"Конечно"_s << 5
                                    << QStringList{u"Ёжик в тумане — это мультфильм?"_s,
                                                   u"Конечно"_s, u"Нет"_s, u"Книга"_s, u"Песня"_s}
                                    << u"замена (1)"_s;
        QTest::newRow("exact") << u"Мадагаскар"_s << u"e"_s << u"Борнео"_s << 2
                               << QStringList{u"Какой остров больше?"_s, u"Гренландия"_s,
                                              u"мадагаскар"_s, u"Калимантан"_s, u"Суматра"_s}
                               << u"замена (1)"_s;
        QTest::newRow("in questions") << u"мадагаскар"_s << u"q"_s << u"Борнео"_s << 1
                                      << QStringList{u"Столица Борнеоа?"_s, u"Антананариву"_s,
                                                     u"Дакар"_s, u"Лима"_s, u"Рим"_s}
                                      << u"замена (1)"_s;
        QTest::newRow("in answers") << u"мадагаскар"_s << u"a"_s << u"Борнео"_s << 1
                                    << QStringList{u"Столица Мадагаскара?"_s, u"Антананариву"_s,
                                                   u"Дакар"_s, u"Лима"_s, u"Рим"_s}
                                    << u"замена (1)"_s;
        QTest::newRow("by nothing")
            << u" в тумане"_s << u"p"_s << QString() << 5
            << QStringList{u"Ёжик  — это мультфильм?"_s, u"Да"_s, u"Нет"_s, u"Книга"_s, u"Песня"_s}
            << u"замена (2)"_s;
    }
    void replacesAll()
    {
        QFETCH(QString, typed);
        QFETCH(QString, options);
        QFETCH(QString, with);
        QFETCH(int, number);
        QFETCH(QStringList, texts);
        QFETCH(QString, caption);
        FindWindow w(host());
        w.show();
        w.showReplace(true);
        setOptions(w, options);
        typeText(w.txtFind, typed);
        typeText(w.txtReplace, with);
        QTest::mouseClick(w.cmdReplaceAll, Qt::LeftButton);
        QCOMPARE(callsOf(host().calls, u"storeReplacements"_s),
                 QStringList{u"storeReplacements "_s + caption});
        QCOMPARE(questionTexts(host().store(), number), texts);
        // What was replaced is found no more, and the label says how much went.
        const QString count = caption.mid(caption.indexOf(u'(') + 1).chopped(1);
        QCOMPARE(w.lblCount->text(),
                 u"Найдено: %1. Заменено: %2"_s.arg(w.found().size()).arg(count));
        QVERIFY(w.found().empty() || with.contains(typed, Qt::CaseInsensitive));
    }

    // Replacing, several words are one text; a needle with nothing to replace
    // does nothing.
    void replacesTheWordsAsOneText()
    {
        FindWindow w(host());
        w.show();
        w.showReplace(true);
        typeText(w.txtFind, u"тумане ежик"_s);
        QVERIFY(w.found().empty());
        w.showReplace(false);
        QCOMPARE(w.found(), (std::vector<int>{5, 7}));
        w.showReplace(true);
        typeText(w.txtReplace, u"х"_s);
        w.cmdReplaceAll->click();
        w.cmdReplace->click();
        QCOMPARE(callsOf(host().calls, u"storeReplacements"_s), QStringList());
    }

    // A replacement a save would not keep: refused with the count and the
    // first question named, nothing changed.
    void refusesWhatASaveWouldChange_data()
    {
        QTest::addColumn<QString>("with");
        QTest::addColumn<QString>("why");
        QTest::newRow("no code") << u"☀"_s << u"символы без кода"_s;
        QTest::newRow("a control character") << u"a\u0001"_s << u"символы без кода"_s;
        QTest::newRow("a line too long") << QString(17000, u'я') << u"строка в файле выйдет"_s;
    }
    void refusesWhatASaveWouldChange()
    {
        QFETCH(QString, with);
        QFETCH(QString, why);
        MessageRecorder messages;
        const QStringList before1 = questionTexts(host().store(), 1);
        const QStringList before2 = questionTexts(host().store(), 2);
        FindWindow w(host());
        w.show();
        w.showReplace(true);
        typeText(w.txtFind, u"мадагаскар"_s);
        w.txtReplace->setText(with);
        w.cmdReplaceAll->click();
        QCOMPARE(messages.count(), 1);
        const QString text = messages.texts().first();
        QVERIFY2(text.startsWith(u"Ничего не заменено: с этой заменой файл не сохранит как есть "
                                 u"вопросов: 2. Первый — №1: текст вопроса"_s) ||
                     text.startsWith(u"Ничего не заменено: с этой заменой файл не сохранит как "
                                     u"есть вопросов: 2. Первый — №1: вопрос"_s),
                 qPrintable(text));
        QVERIFY2(text.contains(why), qPrintable(text));
        QCOMPARE(callsOf(host().calls, u"storeReplacements"_s), QStringList());
        QCOMPARE(questionTexts(host().store(), 1), before1);
        QCOMPARE(questionTexts(host().store(), 2), before2);
        QCOMPARE(w.found(), (std::vector<int>{1, 2}));
    }

    // "Заменить": the first press shows the match, each next one replaces the
    // match shown and shows the next, in the same question or the next one.
    void replacesOneByOne()
    {
        putQuestion(host().store(), 3, u"Лемуры Мадагаскара, лемуры Мадагаскара"_s, u"да"_s,
                    u"нет"_s, u"мадагаскар"_s, u"Мадагаскар"_s);
        FindWindow w(host());
        w.show();
        w.showReplace(true);
        typeText(w.txtFind, u"мадагаскар"_s); // 1, 2, 3
        typeText(w.txtReplace, u"Мадагаскар-2"_s);
        w.cmdReplace->click();
        QCOMPARE(host().calls, (QStringList{u"chooseQuestion 1"_s, u"select 0 8 10"_s}));
        host().calls.clear();
        w.cmdReplace->click();
        QCOMPARE(host().calls, (QStringList{u"storeReplacements замена в вопросе №1"_s,
                                            u"chooseQuestion 2"_s, u"select 2 0 10"_s}));
        QCOMPARE(host().store().QuestText[1], u"Столица Мадагаскар-2а?"_s);
        // The replacement holds the needle: the next match is after it.
        w.cmdReplace->click();
        host().calls.clear();
        w.cmdReplace->click();
        QCOMPARE(host().calls, (QStringList{u"storeReplacements замена в вопросе №3"_s,
                                            u"chooseQuestion 3"_s, u"select 0 29 10"_s}));
        QCOMPARE(host().store().QuestText[3], u"Лемуры Мадагаскар-2а, лемуры Мадагаскара"_s);
        for (int i = 0; i < 3; ++i)
            w.cmdReplace->click();
        QCOMPARE(questionTexts(host().store(), 3),
                 (QStringList{u"Лемуры Мадагаскар-2а, лемуры Мадагаскар-2а"_s, u"да"_s, u"нет"_s,
                              u"Мадагаскар-2"_s, u"Мадагаскар-2"_s}));
        // After the last one of the last question: round to the first, and said so.
        QCOMPARE(callsOf(host().calls, u"chooseQuestion"_s).last(), u"chooseQuestion 1"_s);
        QVERIFY2(w.lblCount->text().endsWith(u"Поиск продолжен с начала"_s),
                 qPrintable(w.lblCount->text()));
    }

    // The main window cannot take a change now (a save runs): nothing moves.
    void aRefusedStoreChangesNothing()
    {
        host().refuseStore = true;
        FindWindow w(host());
        w.show();
        w.showReplace(true);
        typeText(w.txtFind, u"ежик"_s);
        typeText(w.txtReplace, u"ёж"_s);
        w.cmdReplaceAll->click();
        QCOMPARE(callsOf(host().calls, u"storeReplacements"_s).size(), 1);
        QCOMPARE(host().store().QuestText[5], u"Ёжик в тумане — это мультфильм?"_s);
        QCOMPARE(w.lblCount->text(), u"Найдено: 2"_s);
    }
};

QBE_UI_TEST_MAIN(TestFindWindow)
#include "tst_findwindow.moc"
