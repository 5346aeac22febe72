// Replace from the main window: "Заменить..." (Ctrl+H) opens the find window
// with its replace box; a replacement is one step of the history, named by
// it, undone and redone whole, saved as every change is, and shown in the
// main window with the next match selected.

#include "UiTestSupport.h"

#include "check/FoldedQuestions.h"
#include "check/TextSearch.h"
#include "ui/main/Form1.h"
#include "ui/side/FindWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextEdit>
#include <QUndoStack>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::ui;
using namespace qb::test;

namespace {

// Bizet twice in a text, once in an answer; 3 has none.
void putFixture(QuestionStore& store)
{
    putQuestion(store, 1, u"Кто написал «Кармен»? Бизе или не Бизе?"_s, u"Бизе"_s, u"Верди"_s,
                u"Пуччини"_s, u"Россини"_s);
    putQuestion(store, 2, u"Где родился Жорж Бизе?"_s, u"В Париже"_s, u"В Лионе"_s, u"В Марселе"_s,
                u"В Ницце"_s);
    putQuestion(store, 3, u"Кто написал «Аиду»?"_s, u"Верди"_s, u"Бизе-младший"_s, u"Пуччини"_s,
                u"Россини"_s);
}

} // namespace

class TestReplace : public QObject, public OpenBaseFixture
{
    Q_OBJECT

    FindWindow& replaceWith(const QString& typed, const QString& with)
    {
        form().mnuEditReplace->trigger();
        FindWindow* w = form().findWindow();
        typeText(w->txtFind, typed);
        typeText(w->txtReplace, with);
        return *w;
    }
    QStringList allTexts()
    {
        QStringList out;
        for (int n = 1; n <= 3; ++n) {
            out << store().QuestText[std::size_t(n)];
            for (const QString& a : store().QuestVersions[std::size_t(n)])
                out << a;
        }
        return out;
    }

    // The find list and the folded copy it searched are what a search of the
    // store folded afresh gives.
    void compareWithFreshSearch(FindWindow& w)
    {
        check::FoldedQuestions fresh;
        fresh.update(store());
        check::SearchOptions o;
        o.exact = w.chkExact->isChecked();
        o.wholeWord = w.chkWholeWord->isChecked();
        o.anyOrder = false; // replacing: one text
        o.where = check::SearchFields(w.cmbWhere->currentIndex());
        check::TextSearch search;
        search.setNeedle(w.txtFind->text(), o);
        search.search(fresh, 0);
        QTRY_COMPARE(w.found(), search.found()); // after a change, the window looks again
        const check::FoldedQuestions& folded = form().baseWatch().folded();
        QCOMPARE(folded.numbers(), fresh.numbers());
        for (int n : fresh.numbers()) {
            QCOMPARE(folded.foldedFields(n), fresh.foldedFields(n));
            const QString key = fresh.foldedText(n).trimmed().toString();
            QCOMPARE(folded.numbersOf(key), fresh.numbersOf(key));
        }
    }

private slots:
    void init()
    {
        start();
        putFixture(store());
        form().ReloadCombo();
        form().Timer1_Timer();
    }
    void cleanup() { stop(); }

    void menuItem()
    {
        QAction* a = form().mnuEditReplace;
        QCOMPARE(a->text(), u"&Заменить..."_s);
        QCOMPARE(a->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
        QVERIFY(a->isEnabled());
        a->trigger();
        FindWindow* w = form().findWindow();
        QVERIFY(w && w->isVisible());
        QVERIFY(w->replaceShown() && w->txtReplace->isVisible());
        QCOMPARE(w->windowTitle(), u"Поиск"_s);
        // Ctrl+F: the same window, for finding only; Ctrl+H in it brings the box back.
        form().mnuEditFind->trigger();
        QCOMPARE(form().findWindow(), w);
        QVERIFY(!w->replaceShown() && !w->txtReplace->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w->txtFind, Qt::Key_H, Qt::ControlModifier);
        QVERIFY(w->replaceShown() && w->txtReplace->isVisible());
        QVERIFY(w->txtReplace->hasFocus());
    }

    // Replace all: one step named with its count, every match (whole words
    // here), the question shown shows it; undo and redo take it whole.
    void replaceAllIsOneStep()
    {
        const QStringList before = allTexts();
        form().chooseQuestion(1);
        FindWindow& w = replaceWith(u"бизе"_s, u"Жорж Бизе"_s);
        w.chkWholeWord->setChecked(true);
        QCOMPARE(w.found(), (std::vector<int>{1, 2, 3}));
        w.cmdReplaceAll->click();
        QCOMPARE(form().mnuEditUndo->text(), u"&Отменить: замена (5)"_s);
        QCOMPARE(form().undoStack().count(), 1);
        QVERIFY(form().EditBase);
        QCOMPARE(store().QuestText[1], u"Кто написал «Кармен»? Жорж Бизе или не Жорж Бизе?"_s);
        QCOMPARE(store().QuestVersions[1][0], u"Жорж Бизе"_s);
        QCOMPARE(store().QuestText[2], u"Где родился Жорж Жорж Бизе?"_s);
        QCOMPARE(store().QuestVersions[3][1], u"Жорж Бизе-младший"_s);
        QCOMPARE(form().txtQuestion->toPlainText(), store().QuestText[1]);
        QCOMPARE(form().txtVersion[0]->toPlainText(), u"Жорж Бизе"_s);
        const QStringList after = allTexts();

        form().mnuEditUndo->trigger();
        QCOMPARE(allTexts(), before);
        QCOMPARE(form().txtQuestion->toPlainText(), before[0]);
        QVERIFY(!form().EditBase); // back at the base as it was saved
        QCOMPARE(form().mnuEditRedo->text(), u"&Повторить: замена (5)"_s);
        QTRY_COMPARE(w.found(), (std::vector<int>{1, 2, 3}));
        form().mnuEditRedo->trigger();
        QCOMPARE(allTexts(), after);
    }

    // What the find list and the folded copy hold after replace all, its undo,
    // its redo and the undo again is what a fresh search finds.
    // Each case clicked at once, and clicked after the window prepared the
    // replacements while the user looked at the list.
    void findsAfterReplaceAllAsAfresh_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("with");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<int>("where");
        QTest::addColumn<std::vector<int>>("foundAfter");
        QTest::addColumn<bool>("prepared");
        for (const bool prepared : {false, true}) {
            const char* way = prepared ? ", prepared" : ", at once";
            QTest::addRow("whole words, the replacement holds the word%s", way)
                << u"бизе"_s << u"Жорж Бизе"_s << true << 0 << std::vector<int>{1, 2, 3}
                << prepared;
            QTest::addRow("letters, none left%s", way)
                << u"бизе"_s << u"Гуно"_s << false << 0 << std::vector<int>{} << prepared;
            QTest::addRow("answers only%s", way)
                << u"верди"_s << u"Бизе"_s << false << 2 << std::vector<int>{} << prepared;
            QTest::addRow("a question text becomes another's repeat%s", way)
                << u"аиду"_s << u"Кармен»? Бизе или не Бизе"_s << false << 1 << std::vector<int>{}
                << prepared;
        }
    }
    void findsAfterReplaceAllAsAfresh()
    {
        QFETCH(QString, typed);
        QFETCH(QString, with);
        QFETCH(bool, wholeWord);
        QFETCH(int, where);
        QFETCH(std::vector<int>, foundAfter);
        QFETCH(bool, prepared);
        FindWindow& w = replaceWith(typed, with);
        w.chkWholeWord->setChecked(wholeWord);
        w.cmbWhere->setCurrentIndex(where);
        const std::vector<int> foundBefore = w.found();
        QVERIFY(!foundBefore.empty());
        compareWithFreshSearch(w);
        if (prepared)
            QTRY_VERIFY(!w.preparing());
        w.cmdReplaceAll->click();
        QCOMPARE(w.tookPrepared(), prepared);
        QCOMPARE(w.found(), foundAfter);
        compareWithFreshSearch(w);
        form().mnuEditUndo->trigger();
        QTRY_COMPARE(w.found(), foundBefore);
        compareWithFreshSearch(w);
        form().mnuEditRedo->trigger();
        QTRY_COMPARE(w.found(), foundAfter);
        compareWithFreshSearch(w);
        form().mnuEditUndo->trigger();
        QTRY_COMPARE(w.found(), foundBefore);
        compareWithFreshSearch(w);
    }

    // Replacements prepared for what has changed since are never used: the
    // click replaces what the base, needle, options and replacement text are
    // at the click.
    void stalePreparationIsNotUsed_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("base") << u"base"_s;
        QTest::newRow("needle") << u"needle"_s;
        QTest::newRow("options") << u"options"_s;
        QTest::newRow("replacement, unnoticed") << u"replacement"_s;
    }
    void stalePreparationIsNotUsed()
    {
        QFETCH(QString, change);
        FindWindow& w = replaceWith(u"бизе"_s, u"Гуно"_s);
        QTRY_VERIFY(!w.preparing());
        if (change == u"base"_s) {
            // Another edit, told the way every change is; clicked before the
            // window looked again.
            store().QuestVersions[2][3] = u"Бизе и Визе"_s;
            form().baseWatch().tellChanged(std::vector<int>{2});
        } else if (change == u"needle"_s) {
            w.txtFind->setText(u"верди"_s);
        } else if (change == u"options"_s) {
            w.cmbWhere->setCurrentIndex(1); // question texts only
        } else {
            const QSignalBlocker quiet(w.txtReplace);
            w.txtReplace->setText(u"Оффенбах"_s);
        }
        // What a replacement of the store as it is now gives.
        check::FoldedQuestions fresh;
        fresh.update(store());
        check::SearchOptions o;
        o.anyOrder = false;
        o.where = check::SearchFields(w.cmbWhere->currentIndex());
        check::TextSearch search;
        search.setNeedle(w.txtFind->text(), o);
        search.search(fresh, 0);
        QVERIFY(!search.found().empty());
        QStringList expected = allTexts();
        for (int n : search.found()) {
            const check::Replacement r = search.replaced(fresh, n, w.txtReplace->text());
            for (int f = 0; f < 5; ++f)
                expected[(n - 1) * 5 + f] = r.fields[std::size_t(f)];
        }
        w.cmdReplaceAll->click();
        QVERIFY(!w.tookPrepared());
        QCOMPARE(allTexts(), expected);
        compareWithFreshSearch(w);
        // Prepared afresh, the next click takes it.
        form().mnuEditUndo->trigger();
        QTRY_VERIFY(!w.found().empty());
        QTRY_VERIFY(!w.preparing());
        w.cmdReplaceAll->click();
        QVERIFY(w.tookPrepared());
        compareWithFreshSearch(w);
    }

    // "Заменить" is a step of its own for each match; the main window's box
    // shows the next match selected.
    void replaceOneSelectsTheNext()
    {
        FindWindow& w = replaceWith(u"бизе"_s, u"Гуно"_s);
        w.cmdReplace->click(); // shows the first match
        QCOMPARE(form().shownQuestion(), 1);
        QCOMPARE(form().txtQuestion->textCursor().selectedText(), u"Бизе"_s);
        QCOMPARE(form().undoStack().count(), 0);
        w.cmdReplace->click();
        QCOMPARE(form().mnuEditUndo->text(), u"&Отменить: замена в вопросе №1"_s);
        QCOMPARE(store().QuestText[1], u"Кто написал «Кармен»? Гуно или не Бизе?"_s);
        const QTextCursor cursor = form().txtQuestion->textCursor();
        QCOMPARE(cursor.selectedText(), u"Бизе"_s);
        QCOMPARE(cursor.selectionStart(), 34);
        w.cmdReplace->click();
        w.cmdReplace->click(); // the correct answer
        QCOMPARE(form().undoStack().count(), 3);
        QCOMPARE(form().shownQuestion(), 2);
        QCOMPARE(form().txtQuestion->textCursor().selectedText(), u"Бизе"_s);
        form().mnuEditUndo->trigger();
        QCOMPARE(store().QuestVersions[1][0], u"Бизе"_s);
        QCOMPARE(store().QuestText[1], u"Кто написал «Кармен»? Гуно или не Гуно?"_s);
    }

    // Saved at once with "save after every change", undo too; the file holds
    // what was replaced.
    void savedAsEveryChange()
    {
        settings().set(keys::AlwaysSave, u"1"_s);
        FindWindow& w = replaceWith(u"Бизе"_s, u"Гуно"_s);
        w.chkExact->setChecked(true);
        QCOMPARE(countSaves(form(), [&] { w.cmdReplaceAll->click(); }), 1);
        QVERIFY(!form().EditBase);
        const QString path = form().BaseName;
        form().openFile(path);
        QCOMPARE(store().QuestVersions[3][1], u"Гуно-младший"_s);
        QCOMPARE(store().QuestText[2], u"Где родился Жорж Гуно?"_s);
    }

    // A replacement a save would change is refused: a message, no step, the
    // texts as they were.
    void refusedLeavesNoStep()
    {
        const QStringList before = allTexts();
        FindWindow& w = replaceWith(u"бизе"_s, u"Bizet ♫"_s);
        w.cmdReplaceAll->click();
        QCOMPARE(messages().count(), 1);
        QVERIFY2(messages().texts().first().contains(u"вопросов: 3. Первый — №1"_s),
                 qPrintable(messages().texts().first()));
        QCOMPARE(allTexts(), before);
        QCOMPARE(form().undoStack().count(), 0);
        QVERIFY(!form().mnuEditUndo->isEnabled());
    }
};

QBE_UI_TEST_MAIN(TestReplace)
#include "tst_replace.moc"
