// The check window over a fake host: one entry a finding in the words of
// qbtool check, the count, choosing a question, "Обновить" and following the
// base.

#include "UiTestSupport.h"

#include "ui/dialogs/BaseWatch.h"
#include "ui/dialogs/CheckWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>

#include <memory>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::ui;
using namespace qb::test;

namespace {

// Three copies of one question (2, 4, 9), equal answers (3), an empty answer
// (4), a character saving changes (9) and one in the information (the base).
void putFixture(QuestionStore& store)
{
    putQuestion(store, 1, u"Чистый вопрос"_s, u"а"_s, u"б"_s, u"в"_s, u"г"_s);
    putQuestion(store, 2, u"Повтор?"_s, u"а"_s, u"б"_s, u"в"_s, u"г"_s);
    putQuestion(store, 3, u"Ответы"_s, u"Да"_s, u"да!"_s, u"нет"_s, u"может"_s);
    putQuestion(store, 4, u"ПОВТОР"_s, u"а"_s, u"б"_s, u"в"_s, QString());
    putQuestion(store, 9, u"повтор ☺"_s, u"а"_s, u"б"_s, u"в"_s, u"г"_s);
    store.BaseInformation[Author] = u"Автор\tс табуляцией"_s;
}

const QStringList fixtureRows{
    u"сведения, поле «Автор»: символы без кода в Windows-1251 или управляющие (при записи "
    u"станут «?» или пробелом): U+0009"_s,
    u"№2: вопрос повторяется: №4"_s,
    u"№3: совпадают ответы: верный ответ, ответ 2"_s,
    u"№4: пустой ответ 4"_s,
    u"№9: текст вопроса: символы без кода в Windows-1251 или управляющие (при записи станут «?» "
    u"или пробелом): U+263A"_s,
};

} // namespace

class TestCheckWindow : public QObject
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
        CheckWindow w(host());
        QCOMPARE(besideWindowFaults(w, host().owner, u"Проверка базы"_s,
                                    {w.lstFindings, w.lblCount, w.cmdRefresh}),
                 QString());
        QCOMPARE(w.lstFindings->accessibleName(), u"Замечания"_s);
        QCOMPARE(w.cmdRefresh->text(), u"Обновить"_s);
    }

    void findingsOfTheBase()
    {
        CheckWindow w(host());
        QCOMPARE(rowTexts(w.lstFindings), fixtureRows);
        QCOMPARE(w.lblCount->text(), u"Замечаний: 5"_s);
    }

    // A repeat is one entry at its first number naming every other one.
    void repeatNamesTheOthers()
    {
        QuestionStore& store = host().store();
        store.QuestText[9] = u"Повтор"_s;
        putQuestion(store, 12, u"повтор!"_s, u"а"_s, u"б"_s, u"в"_s, u"г"_s);
        CheckWindow w(host());
        QVERIFY(rowTexts(w.lstFindings).contains(u"№2: вопрос повторяется: №4, №9, №12"_s));
        int repeats = 0;
        for (const QString& row : rowTexts(w.lstFindings))
            repeats += row.contains(u"повторяется"_s);
        QCOMPARE(repeats, 1);
    }

    void choosing()
    {
        CheckWindow w(host());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        doubleClickRow(w.lstFindings, w.lstFindings->model()->index(2, 0));
        QCOMPARE(host().calls, QStringList{u"chooseQuestion 3"_s});
        w.lstFindings->setCurrentIndex(w.lstFindings->model()->index(4, 0));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w.lstFindings, &enter);
        QCOMPARE(host().calls.last(), u"chooseQuestion 9"_s);
        // The base's own finding has no question to show.
        doubleClickRow(w.lstFindings, w.lstFindings->model()->index(0, 0));
        QCOMPARE(host().calls.size(), 2);
        QVERIFY(w.isVisible());
    }

    void refreshAndFollowing()
    {
        CheckWindow w(host());
        w.show();
        QuestionStore& store = host().store();
        // Untold, the list keeps what it found; "Обновить" checks again.
        store.QuestVersions[4][3] = u"г"_s;
        QCOMPARE(w.findings().size(), std::size_t(5));
        w.cmdRefresh->click();
        QCOMPARE(w.lblCount->text(), u"Замечаний: 4"_s);
        // A change told by the host is checked again by itself.
        store.freeQuest(3);
        store.setCount(store.count() - 1);
        host().baseWatch().tellChanged();
        QTRY_COMPARE(w.lblCount->text(), u"Замечаний: 3"_s);
        QVERIFY(!rowTexts(w.lstFindings).contains(fixtureRows[2]));
        host().baseWatch().tellClosed();
        QTRY_COMPARE(w.lblCount->text(), u"Замечаний: 0"_s);
        QCOMPARE(w.lstFindings->model()->rowCount(), 0);
        w.cmdRefresh->click(); // no base: nothing to check
        QCOMPARE(w.lstFindings->model()->rowCount(), 0);
    }

    // Closed, it leaves the base alone: the next opening checks it (F7 runs
    // the checks whenever it shows the window).
    void closedWindowChecksNothing()
    {
        CheckWindow w(host());
        QCOMPARE(w.findings().size(), std::size_t(5));
        host().store().freeQuest(3);
        host().baseWatch().tellChanged();
        QTest::qWait(20);
        QCOMPARE(w.findings().size(), std::size_t(5));
    }
};

QBE_UI_TEST_MAIN(TestCheckWindow)
#include "tst_checkwindow.moc"
