// The question list of the main window and its Add, Edit, Delete and Delete all
// commands.

#include "UiTestSupport.h"

#include "base/BaseFile.h"
#include "base/TextCodec.h"
#include "settings/SettingsKeys.h"
#include "ui/dialogs/Form3.h"
#include "ui/main/Form1.h"

#include <QComboBox>
#include <QFile>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QStyleOptionComboBox>
#include <QTextEdit>

#include <memory>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::ui;
using namespace qb::test;

// Drives the question commands of a window with an open base and compares the combo box, the text
// fields, the question store and the EditBase flag after each one. Tests put numbered questions
// straight into the store, reload the list, queue an answer for the confirmation if one is due,
// and then call the command handler. The question dialog is either just recorded with its number
// and title or, after showReal, really shown and operated by a callback that must be registered
// before the command runs. Question and answer texts are derived from the number, so a mix-up
// between questions shows up in the comparison.
Q_DECLARE_METATYPE(QList<int>)

namespace {

QString questionText(int n)
{
    return u"Вопрос номер "_s + QString::number(n);
}
QString answerText(int n, int a)
{
    return u"Ответ "_s + QString::number(n) + u'-' + QString::number(a);
}

// Marks the given numbers as held and gives them derivable texts. Numbers may have gaps, and the
// count is how many are held, not the highest one: {1, 2, 4} gives 3. The count is kept as text in
// QuestText[0], so question numbers start at 1.
void hold(QuestionStore& store, const QList<int>& numbers)
{
    for (int n : numbers) {
        store.QuestText[std::size_t(n)] = questionText(n);
        for (int a = 0; a < 4; ++a)
            store.QuestVersions[std::size_t(n)][std::size_t(a)] = answerText(n, a);
        store.QuestReady[std::size_t(n)] = 1;
    }
    store.setCount(int(numbers.size()));
}

QStringList entries(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// The expected list for the given numbers, in the order given; callers pass them ascending, as the
// combo box lists them.
QStringList entriesFor(const QList<int>& numbers)
{
    QStringList out;
    for (int n : numbers)
        out << u"Вопрос №"_s + QString::number(n);
    return out;
}

// Stores with the dialog's default button, which must close it; a dialog left
// open is a failure and is left with Cancel.
void storeAndClose(Form3& d, QStringList& failures)
{
    d.Command1->click();
    // click() returns after the handler has run, so a dialog that accepted the input is already
    // hidden here. Cancel gets the test out of a dialog that refused to close, which would
    // otherwise keep the command waiting.
    if (d.isVisible()) {
        failures << u"still open"_s;
        d.Command2->click();
    }
}

// The question count of a base file as the loader reads it.
QString countInFile(const QString& path)
{
    // A store of its own, so the result comes from the file and not from what the window still
    // holds in memory.
    auto store = std::make_unique<QuestionStore>();
    BaseFields fields;
    fields.BaseName = path;
    RecordingSink sink;
    TextCodec codec(sink);
    BaseFile file(*store, fields, codec, sink);
    file.LoadBase();
    // On a failed load the failure texts are returned in place of the count, so the caller's
    // comparison prints the reason.
    return sink.failures.isEmpty() ? store->QuestText[0] : sink.texts().join(u'\n');
}

} // namespace

// Each test works on the window, store, messages and dialogs that the fixture sets up in init(),
// which Qt Test runs before every data row as well, so rows do not see each other's changes.
class TestQuestions : public QObject, OpenBaseFixture
{
    Q_OBJECT

    void load(const QList<int>& numbers, int selected)
    {
        hold(store(), numbers);
        // Set before the reload, because ReloadCombo chooses the entry to select from this number.
        form().NumSelQuest = qint16(selected);
        form().ReloadCombo();
    }

    void checkShows(int n)
    {
        // Zero stands for "no question shown" and expects all five fields empty. A failed
        // comparison returns from this helper only; the calling test goes on but is still reported
        // as failed.
        QCOMPARE(form().txtQuestion->toPlainText(), n ? questionText(n) : QString());
        for (int a = 0; a < 4; ++a)
            QCOMPARE(form().txtVersion[std::size_t(a)]->toPlainText(),
                     n ? answerText(n, a) : QString());
    }

    // Command handlers by row name, as the buttons and menu items run them.
    void run(const QString& command)
    {
        if (command == u"add")
            form().cmdNewQuest_Click();
        else if (command == u"edit")
            form().cmdEditQuest_Click();
        else if (command == u"delete")
            form().cmdDelQuest_Click();
        else if (command == u"delete all")
            form().cmdDelAllQuest_Click();
        else
            QFAIL("unknown command");
    }

private slots:
    void init() { start(); }
    void cleanup() { stop(); }

    void entryNumber_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("number");
        QTest::newRow("1") << u"Вопрос №1"_s << 1;
        QTest::newRow("25") << u"Вопрос №25"_s << 25;
        QTest::newRow("30000") << u"Вопрос №30000"_s << 30000;
        // Digits are read up to the first character that is not one, so "7 (x)" gives 7.
        QTest::newRow("trailing text") << u"Вопрос №7 (x)"_s << 7;
        QTest::newRow("no number") << u"Вопрос №"_s << 0;
        QTest::newRow("empty") << QString() << 0;
        // The number is a qint16, which ends at 32767; 40000 has to come out as 0 and not wrapped
        // to a negative number.
        QTest::newRow("beyond 16 bits") << u"Вопрос №40000"_s << 0;
    }
    void entryNumber()
    {
        QFETCH(QString, entry);
        QFETCH(int, number);
        QCOMPARE(int(Form1::entryNumber(entry)), number);
    }

    void reload_data()
    {
        QTest::addColumn<QList<int>>("held");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("shown");
        // The selection rule: the held number itself, otherwise the next higher one, otherwise the
        // last. With {1, 2, 4} held, 3 leads to 4 and 30 also leads to 4; with {5, 9}, 0 leads to
        // 5. A shown value of 0 means that nothing is selected.
        QTest::newRow("no gaps") << QList<int>{1, 2, 3} << 2 << 2;
        QTest::newRow("gap, 4 selected") << QList<int>{1, 2, 4} << 4 << 4;
        QTest::newRow("free number: the next entry") << QList<int>{1, 2, 4} << 3 << 4;
        QTest::newRow("above every entry: the last") << QList<int>{1, 2, 4} << 30 << 4;
        QTest::newRow("none yet: the first") << QList<int>{5, 9} << 0 << 5;
        QTest::newRow("empty base") << QList<int>{} << 1 << 0;
    }
    void reload()
    {
        QFETCH(QList<int>, held);
        QFETCH(int, selected);
        QFETCH(int, shown);
        // Leftover text, so that the empty base row proves the display is cleared and does not
        // merely start out empty.
        form().txtQuestion->setPlainText(u"прежний вопрос"_s);
        QStringList displayed;
        // Connected after the leftover text is set and before the reload, so it collects each
        // different question text that appears along the way, even one that is replaced at once.
        connect(form().txtQuestion, &QTextEdit::textChanged, this, [&] {
            const QString text = form().txtQuestion->toPlainText();
            if (!text.isEmpty() && !displayed.contains(text))
                displayed << text;
        });

        load(held, selected);

        QCOMPARE(entries(form().Combo1), entriesFor(held));
        checkShows(shown);
        if (shown) {
            QCOMPARE(form().Combo1->currentText(), u"Вопрос №"_s + QString::number(shown));
            QCOMPARE(form().NumSelQuest, qint16(shown));
            // Filling the list must not show (and select) another question first.
            QCOMPARE(displayed, QStringList{questionText(shown)});
        } else {
            QCOMPARE(form().Combo1->currentIndex(), -1);
        }
        // Reloading changes the display only and must not mark the base as changed, or an autosave
        // or a save question could follow from merely showing it.
        QVERIFY(!form().EditBase);

        // A second reload gives the same list, not a doubled one.
        form().ReloadCombo();
        QCOMPARE(entries(form().Combo1), entriesFor(held));
    }

    void reloadIsBusy_data()
    {
        QTest::addColumn<bool>("enabledBefore");
        QTest::newRow("enabled window") << true;
        QTest::newRow("window already disabled") << false;
    }
    void reloadIsBusy()
    {
        QFETCH(bool, enabledBefore);
        load({1, 2}, 1);
        // ReloadCombo disables the window while it works. It must return to the earlier state, not
        // simply be enabled, so that a caller that had disabled it keeps it so.
        form().setEnabled(enabledBefore);

        bool seen = false;
        bool hourglass = false;
        bool disabled = false;
        // The model reset happens in the middle of the reload, which makes it the point where the
        // busy state can be observed. The results go into flags and are checked afterwards.
        connect(form().Combo1->model(), &QAbstractItemModel::modelReset, this, [&] {
            seen = true;
            const QCursor* cursor = QApplication::overrideCursor();
            hourglass = cursor && cursor->shape() == Qt::WaitCursor;
            disabled = !form().isEnabled();
        });
        form().ReloadCombo();
        // Without this check a reload that never reset the model would leave the other two flags
        // false for an unrelated reason.
        QVERIFY(seen);
        QVERIFY(hourglass);
        QVERIFY(disabled);
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(form().isEnabled(), enabledBefore);
    }

    void fullBase()
    {
        // All 30000 numbers are marked held but only the last gets a text, which is enough to tell
        // which question is displayed.
        for (int n = 1; n <= MaxQuest; ++n)
            store().QuestReady[std::size_t(n)] = 1;
        store().QuestText[MaxQuest] = u"Последний"_s;
        store().setCount(MaxQuest);
        form().NumSelQuest = MaxQuest;
        form().ReloadCombo();

        QComboBox* combo = form().Combo1;
        QCOMPARE(combo->count(), MaxQuest);
        QCOMPARE(combo->itemText(0), u"Вопрос №1"_s);
        QCOMPARE(combo->currentText(), u"Вопрос №30000"_s);
        QCOMPARE(form().txtQuestion->toPlainText(), u"Последний"_s);
        // The drop-down never measures 30000 entries one by one.
        auto* view = qobject_cast<QListView*>(combo->view());
        QVERIFY(view && view->uniformItemSizes());
        QVERIFY(combo->sizeAdjustPolicy() != QComboBox::AdjustToContents);
        QStyleOptionComboBox option;
        option.initFrom(combo);
        // A style that returns non-zero for this hint shows the list as a menu-like popup that
        // ignores the maximum of visible items; zero gives a scrolling list, which 30000 entries
        // need.
        QCOMPARE(combo->style()->styleHint(QStyle::SH_ComboBox_Popup, &option, combo), 0);
        QVERIFY(view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff);

        // Add offers the last number, which is held; storing replaces it.
        dialogs().showReal(Dialog::Question);
        // Problems are collected as text, because a failed QVERIFY inside the callback would leave
        // only the callback, with the dialog still open.
        QStringList failures;
        whenDialog<Form3>(&form(), failures, [&](Form3& d) {
            if (d.windowTitle() != u"Добавление вопроса №30000")
                failures << u"title: "_s + d.windowTitle();
            if (d.Text1(0)->toPlainText() != u"Последний")
                failures << u"shows: "_s + d.Text1(0)->toPlainText();
            d.Text1(0)->setPlainText(u"Заменённый"_s);
            storeAndClose(d, failures);
        });
        form().cmdNewQuest_Click();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u"; "_s)));

        QCOMPARE(form().NumSelQuest, qint16(MaxQuest));
        // Replacing a held question must not raise the count past 30000, and the list must not
        // gain an entry.
        QCOMPARE(store().QuestText[0], u"30000"_s);
        QCOMPARE(store().QuestText[MaxQuest], u"Заменённый"_s);
        QCOMPARE(combo->count(), MaxQuest);
        QCOMPARE(combo->currentText(), u"Вопрос №30000"_s);
        QCOMPARE(form().txtQuestion->toPlainText(), u"Заменённый"_s);
    }

    void deleteOne()
    {
        load({1, 2, 3}, 2);
        messages().answerNext(Answer::Yes);
        form().cmdDelQuest_Click();

        QCOMPARE(messages().count(), 1);
        const auto& request = messages().requests.front();
        QCOMPARE(request.text, u"Вы уверены, что хотите удалить этот вопрос ?"_s);
        QCOMPARE(request.title, u"Тривикон !"_s);
        QVERIFY(request.buttons == Buttons::YesNo);
        QVERIFY(request.icon == Icon::Question);

        QCOMPARE(entries(form().Combo1), entriesFor({1, 3}));
        QCOMPARE(form().Combo1->currentIndex(), -1);
        QCOMPARE(store().QuestText[0], u"2"_s);
        QVERIFY(form().EditBase);
        // The number stays at the deleted question although the list has no selection, so the two
        // must not be taken for the same thing.
        QCOMPARE(form().NumSelQuest, qint16(2));
        QVERIFY(!store().isReady(2));
        QCOMPARE(store().QuestText[2], QString());
        QCOMPARE(store().QuestVersions[2], (std::array<QString, 4>{}));
        QVERIFY(store().isReady(1) && store().isReady(3));
        QCOMPARE(store().QuestText[3], questionText(3));
        checkShows(0);

        // The freed number 2 is offered before 4, so Add fills gaps first. The dialog is only
        // recorded here, not shown.
        form().cmdNewQuest_Click();
        QCOMPARE(dialogs().count(Dialog::Question), (1));
        QCOMPARE(dialogs().openings.back().number, qint16(2));
        QCOMPARE(dialogs().openings.back().title, u"Добавление вопроса №2"_s);
    }

    void addCancelledThenDelete()
    {
        load({1, 2, 3}, 3);
        dialogs().showReal(Dialog::Question);
        QString title;
        QStringList failures;
        whenDialog<Form3>(&form(), failures, [&](Form3& d) {
            title = d.windowTitle();
            d.Text1(0)->setPlainText(u"не сохранять"_s);
            d.Command2->click();
        });
        form().cmdNewQuest_Click();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u"; "_s)));
        QCOMPARE(title, u"Добавление вопроса №4"_s);
        // A cancelled Add leaves NumSelQuest at 4, a number without a question, while the list
        // still selects 3.
        QCOMPARE(form().NumSelQuest, qint16(4));
        QVERIFY(!store().isReady(4));
        QCOMPARE(store().QuestText[0], u"3"_s);
        QVERIFY(!form().EditBase);
        // The list keeps its selection and display.
        QCOMPARE(form().Combo1->currentText(), u"Вопрос №3"_s);
        checkShows(3);

        messages().answerNext(Answer::Yes);
        // Delete has to go by the selected entry: question 3 is removed, not the empty number 4
        // left in NumSelQuest.
        form().cmdDelQuest_Click();
        QVERIFY(!store().isReady(3));
        QCOMPARE(form().NumSelQuest, qint16(3));
        QCOMPARE(entries(form().Combo1), entriesFor({1, 2}));
        QCOMPARE(store().QuestText[0], u"2"_s);
    }

    void editTakesTheSelectedEntry()
    {
        load({1, 5}, 1);
        // Index 1 is question 5 here, so an index mistaken for a question number would be noticed.
        form().Combo1->setCurrentIndex(1);
        QCOMPARE(form().NumSelQuest, qint16(5));
        checkShows(5);
        form().NumSelQuest = 2; // as a cancelled Add leaves it

        form().cmdEditQuest_Click();
        QCOMPARE(dialogs().count(Dialog::Question), (1));
        QCOMPARE(dialogs().openings.back().number, qint16(5));
        QCOMPARE(dialogs().openings.back().title, u"Изменение вопроса №5"_s);
    }

    void deleteAll()
    {
        load({1, 2, 4}, 2);
        const QString baseName = form().BaseName;
        messages().answerNext(Answer::Yes);
        form().cmdDelAllQuest_Click();

        QCOMPARE(messages().texts(),
                 QStringList{u"Вы уверены, что хотите удалить ВСЕ вопросы ?"_s});
        QVERIFY(messages().requests.front().buttons == Buttons::YesNo);
        QCOMPARE(form().Combo1->count(), 0);
        QCOMPARE(store().QuestText[0], u"0"_s);
        QVERIFY(form().EditBase);
        for (int n : {1, 2, 4}) {
            QVERIFY(!store().isReady(n));
            QCOMPARE(store().QuestText[std::size_t(n)], QString());
            QCOMPARE(store().QuestVersions[std::size_t(n)][0], QString());
        }
        checkShows(0);
        // The base stays open: Add still works and starts again at 1.
        QCOMPARE(form().BaseName, baseName);
        form().cmdNewQuest_Click();
        QCOMPARE(dialogs().count(Dialog::Question), (1));
        QCOMPARE(dialogs().openings.back().title, u"Добавление вопроса №1"_s);
    }

    void declined_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("delete") << u"delete"_s;
        QTest::newRow("delete all") << u"delete all"_s;
    }
    void declined()
    {
        QFETCH(QString, command);
        load({1, 2, 3}, 2);
        // With No, neither command may touch the list, selection, store, display or EditBase.
        messages().answerNext(Answer::No);
        run(command);

        QCOMPARE(messages().count(), 1);
        QCOMPARE(entries(form().Combo1), entriesFor({1, 2, 3}));
        QCOMPARE(form().Combo1->currentText(), u"Вопрос №2"_s);
        QCOMPARE(store().QuestText[0], u"3"_s);
        QVERIFY(!form().EditBase);
        for (int n : {1, 2, 3}) {
            QVERIFY(store().isReady(n));
            QCOMPARE(store().QuestText[std::size_t(n)], questionText(n));
        }
        checkShows(2);
    }

    // Until the next timer tick a command may still look enabled.
    void commandsWithNothingToWorkOn_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("baseOpen");
        QTest::addColumn<bool>("listed");
        QTest::newRow("edit, no entry selected") << u"edit"_s << true << true;
        QTest::newRow("delete, no entry selected") << u"delete"_s << true << true;
        QTest::newRow("delete all, empty list") << u"delete all"_s << true << false;
        QTest::newRow("add, no base open") << u"add"_s << false << false;
    }
    void commandsWithNothingToWorkOn()
    {
        QFETCH(QString, command);
        QFETCH(bool, baseOpen);
        QFETCH(bool, listed);
        // Deleting question 1 leaves question 2 listed but nothing selected. The changed flag and
        // the messages are then reset so that the checks below see the effect of the tested
        // command alone.
        if (listed) {
            load({1, 2}, 1);
            messages().answerNext(Answer::Yes);
            form().cmdDelQuest_Click(); // leaves no entry selected
            form().EditBase = false;
            messages().clear();
        }
        if (!baseOpen)
            form().BaseName.clear();
        const QString count = store().QuestText[0];

        // Yes is queued although no question is expected: if the command did ask, it would go on
        // and the changes would show in the checks.
        messages().answerNext(Answer::Yes);
        run(command);
        QCOMPARE(messages().count(), 0);
        QCOMPARE(dialogs().count(Dialog::Question), (0));
        QVERIFY(!form().EditBase);
        QCOMPARE(store().QuestText[0], count);
        QCOMPARE(form().Combo1->count(), listed ? 1 : 0);
    }

    void alwaysSave_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("alwaysSave");
        QTest::addColumn<QString>("savedCount");
        // The saved count is what remains of three questions: 2 after Delete, 0 after Delete all.
        // A null text means that no file may be written.
        QTest::newRow("delete, on") << u"delete"_s << u"1"_s << u"2"_s;
        QTest::newRow("delete all, on") << u"delete all"_s << u"1"_s << u"0"_s;
        QTest::newRow("delete, off") << u"delete"_s << u"0"_s << QString();
        QTest::newRow("delete all, off") << u"delete all"_s << u"0"_s << QString();
    }
    void alwaysSave()
    {
        QFETCH(QString, command);
        QFETCH(QString, alwaysSave);
        QFETCH(QString, savedCount);
        settings().set(keys::AlwaysSave, alwaysSave);
        load({1, 2, 3}, 2);
        messages().answerNext(Answer::Yes);
        run(command);

        const bool saved = !savedCount.isEmpty();
        // The base has a name but no file at this point, so the file's existence alone shows
        // whether the command saved.
        QCOMPARE(QFile::exists(form().BaseName), saved);
        QCOMPARE(form().EditBase, !saved);
        if (saved)
            QCOMPARE(countInFile(form().BaseName), savedCount);
        QCOMPARE(messages().count(), 1); // the confirmation only
    }

    void addIntoFreedNumber()
    {
        load({1, 2, 3, 4, 5}, 3);
        messages().answerNext(Answer::Yes);
        form().cmdDelQuest_Click();
        QCOMPARE(store().QuestText[0], u"4"_s);

        dialogs().showReal(Dialog::Question);
        QStringList failures;
        whenDialog<Form3>(&form(), failures, [&](Form3& d) {
            if (d.windowTitle() != u"Добавление вопроса №3")
                failures << u"title: "_s + d.windowTitle();
            if (d.Command1->text() != u"Добавить")
                failures << u"button: "_s + d.Command1->text();
            const QString typed[5] = {u"Новый вопрос"_s, u"Да"_s, u"Нет"_s, u"Может быть"_s,
                                      u"Не знаю"_s};
            // Field 0 is the question and fields 1 to 4 are the answers, so typed[4] ends up in
            // QuestVersions[3][3]. Each field gets the focus first, as when a user tabs through
            // the dialog.
            for (int i = 0; i <= 4; ++i) {
                d.Text1(i)->setFocus(Qt::TabFocusReason);
                typeText(d.Text1(i), typed[i]);
            }
            storeAndClose(d, failures);
        });
        form().cmdNewQuest_Click();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u"; "_s)));

        // The count goes from 4 back to 5, unlike in the full base, because number 3 was free. The
        // new question also becomes the selected and displayed one.
        QCOMPARE(store().QuestText[0], u"5"_s);
        QVERIFY(store().isReady(3));
        QCOMPARE(store().QuestText[3], u"Новый вопрос"_s);
        QCOMPARE(store().QuestVersions[3][0], u"Да"_s);
        QCOMPARE(store().QuestVersions[3][3], u"Не знаю"_s);
        QVERIFY(form().EditBase);
        QCOMPARE(entries(form().Combo1), entriesFor({1, 2, 3, 4, 5}));
        QCOMPARE(form().Combo1->currentText(), u"Вопрос №3"_s);
        QCOMPARE(form().txtQuestion->toPlainText(), u"Новый вопрос"_s);
        QCOMPARE(form().txtVersion[0]->toPlainText(), u"Да"_s);
    }
};

QBE_UI_TEST_MAIN(TestQuestions)
#include "tst_questions.moc"
