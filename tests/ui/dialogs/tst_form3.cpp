// The question dialog: what it shows, which answer is correct, the duplicate
// warning and storing.

#include "UiTestSupport.h"

#include "ui/main/Form1.h"

#include "check/Collection.h"
#include "settings/SettingsKeys.h"
#include "ui/dialogs/Form3.h"

#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>

#include <memory>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::ui;
using namespace qb::test;

using Answers = std::array<QString, 4>;
// The test columns and QFETCH move values through QVariant, so both types must be declared as
// metatypes. The macro takes a single argument, and the comma inside std::array<QString, 4> would
// split it; the alias avoids that.
Q_DECLARE_METATYPE(Answers)
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// The store keeps the correct answer first, so in capitalAnswers index 0 is the right one and
// indexes 1 to 3 are the wrong ones. Several tests rely on that order when they compare with the
// store.
const QString capital = u"Столица России?"_s;
const Answers capitalAnswers{u"Москва"_s, u"Киев"_s, u"Минск"_s, u"Рига"_s};

} // namespace

// The real main window with a base open under a file name, for what the dialog
// does together with it (its list, its saves).
struct MainWindow : OpenBaseFixture
{
    // Tests hold this as a local variable. A failed QCOMPARE returns from the test function at
    // once, and the destructor still runs stop() on that way out.
    MainWindow() { start(); }
    ~MainWindow() { stop(); }
};

// The test runner calls init() and cleanup() around each test function and each row of its _data
// function, so a row starts with a fresh host, store and message recorder. Tests can therefore
// queue answers and fill numbers without undoing it afterwards.
class TestForm3 : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeHost> m_host;
    // Created before the host and reset after it, so the recorder is in place for the host's whole
    // life. Left to the member order alone it would be destroyed first, hence the explicit resets
    // in cleanup().
    std::unique_ptr<MessageRecorder> m_messages;

    // These accessors dereference the pointers without a check, so they are valid only between
    // init() and cleanup().
    FakeHost& host() { return *m_host; }
    QuestionStore& store() { return m_host->store(); }
    MessageRecorder& messages() { return *m_messages; }
    TempSettings& settings() { return m_host->tempSettings(); }

    // The dialog takes its question number and title from the host, so both are set before it is
    // constructed. The number must fit a qint16. The dialog comes back unshown; tests that need
    // focus or real geometry pass it to activate() first. Tests keep it in a local variable, so it
    // is gone before cleanup() resets the host it refers to.
    std::unique_ptr<Form3> open(int number, const QString& title)
    {
        host().NumSelQuest = qint16(number);
        host().TitleText = title;
        return std::make_unique<Form3>(host());
    }

    // Box 0 is the question and box i takes answers[i - 1]. No key events are involved, yet this
    // counts as a change: storingSavesWhenAlwaysSaveIsOn() clicks Command1 after nothing but this
    // call.
    static void setTexts(Form3& d, const QString& text, const Answers& answers)
    {
        d.Text1(0)->setPlainText(text);
        for (int i = 1; i <= 4; ++i)
            d.Text1(i)->setPlainText(answers[std::size_t(i - 1)]);
    }

    // A widget reports hasFocus() only while its window is active, so focus tests must wait here
    // first. The result is false when the wait times out, which is why callers wrap it in QVERIFY.
    static bool activate(QWidget& w)
    {
        w.show();
        w.activateWindow();
        return QTest::qWaitForWindowActive(&w);
    }

    // Numbers 4 and 9 hold the same question; 5 shares four of its five texts,
    // 6 its answers but not its text; 12 lies above the count (numbers 1..3, 7,
    // 8, 10 and 11 are free).
    void putDuplicatesFixture()
    {
        // These five calls leave the count in QuestText[0] at 5. The tests that store into number
        // 7 expect 6 afterwards, so adding a question here changes their expected values too.
        putQuestion(store(), 4, capital, capitalAnswers);
        putQuestion(store(), 9, capital, capitalAnswers);
        putQuestion(store(), 5, capital, {u"Москва"_s, u"Киев"_s, u"Минск"_s, u"Таллин"_s});
        putQuestion(store(), 6, u"Столица Франции?"_s, capitalAnswers);
        // Number 12 is greater than the count of 5, so a search that stopped at the count would
        // miss it. The no-break space lets tests tell exact comparison and storing from the folded
        // comparison of the label.
        putQuestion(store(), 12, u"Самая длинная\u00a0река?"_s,
                    {u"Нил"_s, u"Амазонка"_s, u"Янцзы"_s, u"Волга"_s});
    }

private slots:
    void init()
    {
        m_messages = std::make_unique<MessageRecorder>();
        m_host = std::make_unique<FakeHost>();
    }
    // Runs after a failed row as well, so a queued answer or a changed setting does not leak into
    // the next row.
    void cleanup()
    {
        m_host.reset();
        m_messages.reset();
    }

    void opening_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("caption");
        QTest::newRow("add, free number") << u"Добавление вопроса №4"_s << false << u"Добавить"_s;
        QTest::newRow("change, held number") << u"Изменение вопроса №4"_s << true << u"Изменить"_s;
    }
    void opening()
    {
        QFETCH(QString, title);
        QFETCH(bool, held);
        QFETCH(QString, caption);
        if (held) {
            // Without this call number 4 stays free, and the dialog must then show five empty
            // boxes.
            putQuestion(store(), 4, capital, capitalAnswers);
        }
        const auto d = open(4, title);

        QCOMPARE(d->windowTitle(), title);
        QCOMPARE(d->Text1(0)->toPlainText(), held ? capital : QString());
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(d->Text1(i)->toPlainText(),
                     held ? capitalAnswers[std::size_t(i - 1)] : QString());

        // Since the store puts the correct answer first, box 1 is the correct one whenever a
        // question is opened, whether it is new or held.
        QCOMPARE(d->correctVersion(), 1);
        for (int i = 1; i <= 4; ++i) {
            QCOMPARE(d->Option1(i)->isChecked(), i == 1);
            QCOMPARE(d->Option1(i)->text(), QString());
            QCOMPARE(d->Option1(i)->objectName(), u"Option1_"_s + QString::number(i));
        }
        const QString tips[5] = {u"Текст вопроса"_s, u"Правильный ответ"_s, u"Один из вариантов"_s,
                                 u"Один из вариантов"_s, u"Один из вариантов"_s};
        for (int i = 0; i <= 4; ++i) {
            QPlainTextEdit* box = d->Text1(i);
            QCOMPARE(box->objectName(), u"Text1_"_s + QString::number(i));
            QCOMPARE(box->toolTip(), tips[i]);
            QCOMPARE(box->font().family(), u"Times New Roman"_s);
            QCOMPARE(box->font().pointSize(), 12);
            // The dialog has not been shown, so no box has the focus and bold marks the correct
            // answer alone. Once box 0 gets the focus it turns bold as well, as
            // focusMakesBoldAndSelectsAll() checks.
            QCOMPARE(box->font().bold(), i == 1);
            QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            QVERIFY(box->tabChangesFocus());
        }

        // Filling the boxes is no edit: nothing can be stored yet.
        QVERIFY(!d->Command1->isEnabled());
        QVERIFY(d->Command1->isDefault());
        QCOMPARE(d->Command1->text(), caption);
        QCOMPARE(d->Command1->toolTip(), caption + u" вопрос"_s);
        QCOMPARE(d->Command2->text(), u"Отмена"_s);
        QCOMPARE(d->Command2->toolTip(), u"Выйти не добавляя вопроса"_s);
        QVERIFY(d->findChild<QPushButton*>(u"Command1"_s) == d->Command1);
    }

    // A screen reader tells the question from the answers and hears which answer
    // is marked correct; each answer button names the answer it marks.
    void spokenNames_data()
    {
        QTest::addColumn<int>("marked"); // the answer whose button is clicked, 0 none
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("as opened") << 0
                                   << QStringList{u"Вопрос"_s, u"Правильный ответ"_s, u"Ответ 2"_s,
                                                  u"Ответ 3"_s, u"Ответ 4"_s};
        QTest::newRow("answer 3 marked") << 3
                                         << QStringList{u"Вопрос"_s, u"Ответ 1"_s, u"Ответ 2"_s,
                                                        u"Правильный ответ"_s, u"Ответ 4"_s};
        QTest::newRow("answer 4 marked") << 4
                                         << QStringList{u"Вопрос"_s, u"Ответ 1"_s, u"Ответ 2"_s,
                                                        u"Ответ 3"_s, u"Правильный ответ"_s};
    }
    void spokenNames()
    {
        QFETCH(int, marked);
        QFETCH(QStringList, boxes);
        const auto d = open(1, u"Добавление вопроса №1"_s);
        // Zero leaves the choice the dialog opens with, where answer 1 is the correct one.
        if (marked > 0)
            d->Option1(marked)->click();
        QStringList spoken;
        for (int i = 0; i <= 4; ++i)
            spoken << spokenName(d->Text1(i));
        // Marking answer 3 moves the name for the correct answer to box 3 and gives box 1 its
        // plain numbered name. Comparing the whole list catches a box that kept the old name.
        QCOMPARE(spoken, boxes);
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(spokenName(d->Option1(i)), u"Ответ %1 правильный"_s.arg(i));
        const QStringList faults = unnamedControls(d.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
    }

    // Every control speaks a name of its own.
    void everyControlIsNamed()
    {
        const auto d = open(1, u"Добавление вопроса №1"_s);
        const QStringList faults = unnamedControls(d.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
    }

    void window()
    {
        // The owner gets an icon of its own, so equal cache keys further down show that the dialog
        // took the owner's icon and not some default.
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        host().owner.setWindowIcon(QIcon(pixmap));
        host().owner.resize(500, 400);
        host().owner.move(40, 30);
        // The owner has to be on screen before the dialog opens, because the centring below is
        // measured between window frames, which the window system adds when a window is shown.
        QVERIFY(activate(host().owner));

        const auto d = open(1, u"Добавление вопроса №1"_s);
        const Qt::WindowFlags flags = d->windowFlags();
        QVERIFY(!(flags & Qt::WindowCloseButtonHint));
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
        QCOMPARE(d->windowIcon().cacheKey(), host().owner.windowIcon().cacheKey());

        QVERIFY(activate(*d));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(d->minimumSize(), d->maximumSize());
        // The frames are centred, not the contents.
        const QRect frame = d->frameGeometry();
        const QRect owner = host().owner.frameGeometry();
        // Integer division drops the odd pixel: with an owner frame 500 wide and a dialog frame
        // 401 wide the offset is 99 / 2 = 49. The code that places the dialog must round the same
        // way.
        QCOMPARE(frame.x() - owner.x(), (owner.width() - frame.width()) / 2);
        QCOMPARE(frame.y() - owner.y(), (owner.height() - frame.height()) / 2);
        // Layout: question on top, the answers below in two rows with their
        // options to the left, the buttons at the bottom.
        QVERIFY(d->Text1(0)->geometry().bottom() < d->Text1(1)->geometry().top());
        QCOMPARE(d->Text1(1)->geometry().top(), d->Text1(2)->geometry().top());
        QVERIFY(d->Text1(1)->geometry().right() < d->Text1(2)->geometry().left());
        QVERIFY(d->Text1(1)->geometry().bottom() < d->Text1(3)->geometry().top());
        for (int i = 1; i <= 4; ++i)
            QVERIFY(d->Option1(i)->geometry().right() < d->Text1(i)->geometry().left());
        QVERIFY(d->Text1(4)->geometry().bottom() < d->Command1->geometry().top());
        QVERIFY(d->Command1->geometry().right() < d->Command2->geometry().left());
    }

    // A row uses one of the two columns: typing rows carry option 0, and option rows carry box -1,
    // which sends the test into its else branch.
    void changesEnableStoring_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("option");
        for (int i = 0; i <= 4; ++i)
            QTest::addRow("typing in box %d", i) << i << 0;
        // Clicking answer 1 toggles nothing, because it is checked from the start, but it must
        // still enable storing. Reacting only to a change of the checked state would fail that
        // row.
        for (int i = 1; i <= 4; ++i)
            QTest::addRow("choosing answer %d", i) << -1 << i; // 1 is already chosen
    }
    void changesEnableStoring()
    {
        QFETCH(int, box);
        QFETCH(int, option);
        putQuestion(store(), 2, capital, capitalAnswers);
        const auto d = open(2, u"Изменение вопроса №2"_s);
        QVERIFY(activate(*d));

        // Walking through the boxes changes fonts and selections, not texts.
        for (int i = 0; i <= 4; ++i)
            d->Text1(i)->setFocus(Qt::TabFocusReason);
        // Box 0 now has the focus with its text selected. In the row for box 0 the later
        // setFocus() therefore changes nothing, and the typed letter still replaces the whole
        // text.
        d->Text1(0)->setFocus(Qt::BacktabFocusReason);
        QVERIFY(!d->Command1->isEnabled());

        if (box >= 0) {
            d->Text1(box)->setFocus(Qt::TabFocusReason);
            typeText(d->Text1(box), u"ё"_s);
            QCOMPARE(d->Text1(box)->toPlainText(), u"ё"_s); // typed over the selected text
        } else {
            d->Option1(option)->click();
        }
        QVERIFY(d->Command1->isEnabled());
    }

    // Follows one dialog through a chain of focus changes, so each step depends on the box the
    // step before it left focused. Bold has two independent causes, having the focus and being the
    // correct answer; a box loses it only when neither holds.
    void focusMakesBoldAndSelectsAll()
    {
        putQuestion(store(), 2, capital, capitalAnswers);
        const auto d = open(2, u"Изменение вопроса №2"_s);
        QVERIFY(activate(*d));
        // Focus arrives through the event loop after the window becomes active, so this check is
        // retried instead of made once.
        QTRY_VERIFY(d->Text1(0)->hasFocus());
        QVERIFY(d->Text1(0)->font().bold());

        // An empty box would pass this trivially, with start and end both 0. The test therefore
        // opens a filled question.
        auto wholeSelected = [&](int i) {
            const QTextCursor c = d->Text1(i)->textCursor();
            return c.selectionStart() == 0 && c.selectionEnd() == d->Text1(i)->toPlainText().size();
        };
        QVERIFY(wholeSelected(0));

        d->Text1(3)->setFocus(Qt::TabFocusReason);
        QVERIFY(!d->Text1(0)->font().bold());
        QVERIFY(!d->Text1(0)->textCursor().hasSelection());
        QVERIFY(d->Text1(3)->font().bold());
        QVERIFY(wholeSelected(3));

        // The correct answer's box stays bold when the focus leaves it.
        d->Text1(1)->setFocus(Qt::TabFocusReason);
        QVERIFY(!d->Text1(3)->font().bold());
        d->Text1(2)->setFocus(Qt::TabFocusReason);
        QVERIFY(d->Text1(1)->font().bold());
        QVERIFY(d->Text1(2)->font().bold());

        // A click puts the caret where it lands; the whole text must stay selected.
        QWidget* viewport = d->Text1(4)->viewport();
        // Mouse events of a text box go to its viewport. The press first gives the box the focus
        // and then places the caret, which would clear a selection made on the focus event alone,
        // so the selection has to survive that second step.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(8, 8));
        QVERIFY(d->Text1(4)->hasFocus());
        QVERIFY(d->Text1(4)->font().bold());
        QVERIFY(!d->Text1(2)->font().bold());
        QVERIFY(wholeSelected(4));
        // A second click in the focused box is an ordinary click.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(8, 8));
        QVERIFY(!d->Text1(4)->textCursor().hasSelection());

        // Switching to another window and back is no new visit of the box.
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        // The events are sent by hand with the window-switch reason, so no other window is needed.
        // The second click had cleared the selection, so a box that treated this as a new visit
        // would show itself by selecting its text again.
        QApplication::sendEvent(d->Text1(4), &out);
        QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(d->Text1(4), &in);
        QVERIFY(d->Text1(4)->font().bold());
        QVERIFY(!d->Text1(4)->textCursor().hasSelection());
        // None of the font, focus or selection changes above may count as an edit.
        QVERIFY(!d->Command1->isEnabled());
    }

    // The chosen answer is stored first and the others follow in box order. With option 3, boxes
    // А, Б, В, Г are stored as В, А, Б, Г.
    void correctAnswer_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<Answers>("stored");
        QTest::newRow("1") << 1 << Answers{u"А"_s, u"Б"_s, u"В"_s, u"Г"_s};
        QTest::newRow("2") << 2 << Answers{u"Б"_s, u"А"_s, u"В"_s, u"Г"_s};
        QTest::newRow("3") << 3 << Answers{u"В"_s, u"А"_s, u"Б"_s, u"Г"_s};
        QTest::newRow("4") << 4 << Answers{u"Г"_s, u"А"_s, u"Б"_s, u"В"_s};
    }
    void correctAnswer()
    {
        QFETCH(int, option);
        QFETCH(Answers, stored);
        const auto d = open(1, u"Добавление вопроса №1"_s);
        setTexts(*d, u"Буквы"_s, {u"А"_s, u"Б"_s, u"В"_s, u"Г"_s});
        // Going through answer 4 first makes the row for option 1 a real move of the mark, since 1
        // is already chosen on opening. Bold type and tool tip must leave box 4 again in rows 1 to
        // 3.
        d->Option1(4)->click();
        d->Option1(option)->click();

        QCOMPARE(d->correctVersion(), option);
        for (int i = 1; i <= 4; ++i) {
            QCOMPARE(d->Text1(i)->font().bold(), i == option);
            QCOMPARE(d->Text1(i)->toolTip(),
                     i == option ? u"Правильный ответ"_s : u"Один из вариантов"_s);
        }
        // The texts stay in their boxes.
        QCOMPARE(d->Text1(3)->toPlainText(), u"В"_s);

        d->Command1->click();
        QCOMPARE(messages().count(), 0);
        QCOMPARE(store().QuestText[1], u"Буквы"_s);
        QCOMPARE(store().QuestVersions[1], stored);
        QVERIFY(store().isReady(1));
        // Index 0 of QuestText holds the number of questions as text, not a question. The store
        // was empty, so the first one stored makes it "1".
        QCOMPARE(store().QuestText[0], u"1"_s);
        QVERIFY(host().EditBase);
        QCOMPARE(d->result(), int(QDialog::Accepted));
    }

    // One number takes the singular wording and several take the plural, joined with a comma and a
    // space. The line break is CR LF. The function is static, so no dialog is needed.
    void duplicateMessage_data()
    {
        QTest::addColumn<std::vector<int>>("numbers");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << std::vector<int>{4}
                             << u"Этот вопрос уже есть в базе под номером 4 !\r\n"
                                u"Всё равно сохранять ???"_s;
        QTest::newRow("two") << std::vector<int>{4, 9}
                             << u"Этот вопрос уже есть в базе под номерами 4, 9 !\r\n"
                                u"Всё равно сохранять ???"_s;
        QTest::newRow("three") << std::vector<int>{1, 250, 30000}
                               << u"Этот вопрос уже есть в базе под номерами 1, 250, 30000 !\r\n"
                                  u"Всё равно сохранять ???"_s;
    }
    void duplicateMessage()
    {
        QFETCH(std::vector<int>, numbers);
        QFETCH(QString, text);
        QCOMPARE(Form3::duplicateMessage(numbers), text);
    }

    // The rule behind these rows: question text, correct answer and wrong answers must match
    // exactly, and only the order of the wrong answers is free. Which answer counts as correct
    // comes from the chosen option, not from the box it stands in.
    void duplicates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Answers>("boxes");
        QTest::addColumn<int>("option");
        QTest::addColumn<std::vector<int>>("expected");

        QTest::newRow("same as 4 and 9")
            << capital << capitalAnswers << 1 << std::vector<int>{4, 9};
        QTest::newRow("same as 5 only")
            << capital << Answers{u"Москва"_s, u"Киев"_s, u"Минск"_s, u"Таллин"_s} << 1
            << std::vector<int>{5};
        // The wrong answers Рига, Киев, Минск are the same three that numbers 4 and 9 hold as
        // Киев, Минск, Рига. Number 5 drops out because it has Таллин in place of Рига.
        QTest::newRow("wrong answers in another order")
            << capital << Answers{u"Москва"_s, u"Рига"_s, u"Киев"_s, u"Минск"_s} << 1
            << std::vector<int>{4, 9};
        QTest::newRow("correct answer in box 3")
            << capital << Answers{u"Рига"_s, u"Киев"_s, u"Москва"_s, u"Минск"_s} << 3
            << std::vector<int>{4, 9};
        // The boxes are those of the row above, but option 1 makes Рига the correct answer while
        // the stored questions have Москва, so nothing matches.
        QTest::newRow("correct answer among the wrong ones")
            << capital << Answers{u"Рига"_s, u"Киев"_s, u"Москва"_s, u"Минск"_s} << 1
            << std::vector<int>{};
        // The question, Москва and Киев are common to both. Рига comes from number 4 and Таллин
        // from number 5, so each of them lacks only Минск. A search that accepted four matching
        // texts out of five would wrongly report them.
        QTest::newRow("four of five texts of 4 and of 5")
            << capital << Answers{u"Москва"_s, u"Киев"_s, u"Таллин"_s, u"Рига"_s} << 1
            << std::vector<int>{};
        // Case matters here but not in the label under the question, which compares folded texts;
        // see repeatLabel_data().
        QTest::newRow("letter case counts")
            << u"столица России?"_s << capitalAnswers << 1 << std::vector<int>{};
        QTest::newRow("spaces count")
            << capital << Answers{u"Москва "_s, u"Киев"_s, u"Минск"_s, u"Рига"_s} << 1
            << std::vector<int>{};
        QTest::newRow("held number above the count")
            << u"Самая длинная\u00a0река?"_s
            << Answers{u"Нил"_s, u"Амазонка"_s, u"Янцзы"_s, u"Волга"_s} << 1
            << std::vector<int>{12};
        // Free numbers hold five empty texts but no question.
        QTest::newRow("empty question") << QString() << Answers{} << 1 << std::vector<int>{};
    }
    void duplicates()
    {
        QFETCH(QString, text);
        QFETCH(Answers, boxes);
        QFETCH(int, option);
        QFETCH(std::vector<int>, expected);
        putDuplicatesFixture();
        const auto d = open(7, u"Добавление вопроса №7"_s);
        setTexts(*d, text, boxes);
        // Choosing another answer first makes the second click a real change even for option 1.
        // The clicks also enable Command1 whatever the texts are.
        d->Option1(option == 1 ? 2 : 1)->click();
        d->Option1(option)->click();
        QCOMPARE(d->findDuplicates(), expected);

        // The answer has to be queued before the click, because the question is asked while the
        // click is being handled. Rows without duplicates leave it unused.
        messages().answerNext(Answer::Cancel);
        d->Command1->click();
        if (expected.empty()) {
            QCOMPARE(messages().count(), 0);
            // This holds for the row with the empty question too: it is stored, and number 7
            // becomes held although its text is empty.
            QVERIFY(store().isReady(7));
            QCOMPARE(store().QuestText[0], u"6"_s);
        } else {
            QCOMPARE(messages().count(), 1);
            const auto& request = messages().requests.front();
            QCOMPARE(request.text, Form3::duplicateMessage(expected));
            QCOMPARE(request.title, u"Тривикон !"_s);
            QVERIFY(request.buttons == Buttons::YesNoCancel);
            QVERIFY(request.icon == Icon::Question);
            QVERIFY(!store().isReady(7));
            // Cancel leaves number 7 free and the count as the fixture set it.
            QCOMPARE(store().QuestText[0], u"5"_s);
        }
    }

    // The search for exact duplicates does not leave out the number being changed, so storing
    // number 12 unaltered asks about 12 itself. The label differs in this and skips its own
    // number.
    void unchangedEditFindsItself()
    {
        putDuplicatesFixture();
        const auto d = open(12, u"Изменение вопроса №12"_s);
        QVERIFY(activate(*d));
        d->Text1(0)->setFocus(Qt::TabFocusReason);
        // Tab focus selects the whole text, so End drops the selection first; otherwise the letter
        // would replace the question. Backspace then restores the original text, and storing stays
        // enabled because an edit took place, not because the text differs.
        QTest::keyClick(d->Text1(0), Qt::Key_End);
        typeText(d->Text1(0), u"ж"_s);
        QTest::keyClick(d->Text1(0), Qt::Key_Backspace);
        QVERIFY(d->Command1->isEnabled());

        messages().answerNext(Answer::Yes);
        d->Command1->click();
        QCOMPARE(messages().texts(), QStringList{Form3::duplicateMessage({12})});
        // Stored as it was, the no-break space included.
        QCOMPARE(store().QuestText[12], u"Самая длинная\u00a0река?"_s);
        QCOMPARE(store().QuestVersions[12][1], u"Амазонка"_s);
        // Number 12 was already held, so storing it again adds nothing to the count.
        QCOMPARE(store().QuestText[0], u"5"_s);
        QVERIFY(host().EditBase);
    }

    // No and Cancel both store nothing; they differ in whether the dialog stays open.
    void duplicateAnswer_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("Yes stores") << Answer::Yes << true << false;
        QTest::newRow("No leaves") << Answer::No << false << false;
        QTest::newRow("Cancel returns to the dialog") << Answer::Cancel << false << true;
    }
    void duplicateAnswer()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, stored);
        QFETCH(bool, staysOpen);
        putDuplicatesFixture();
        // Set by hand instead of through open(), because here the dialog runs in its own modal
        // loop with exec().
        host().NumSelQuest = 7;
        host().TitleText = u"Добавление вопроса №7"_s;
        messages().answerNext(answer);

        QStringList failures;
        bool openAfterAnswer = false;
        // Registered before exec(), which does not return until the dialog closes. Problems are
        // collected in a list, since a failing QVERIFY would return from the lambda only and leave
        // the dialog open.
        whenDialog<Form3>(&host().owner, failures, [&](Form3& d) {
            setTexts(d, capital, capitalAnswers);
            d.Command1->click();
            openAfterAnswer = d.isVisible();
            if (openAfterAnswer) {
                if (d.Text1(0)->toPlainText() != capital)
                    failures << u"texts lost after Cancel"_s;
                // After Cancel the dialog is still running, and without this click exec() would
                // not return.
                d.Command2->click();
            }
        });
        Form3(host()).exec();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u"; "_s)));

        QCOMPARE(messages().count(), 1);
        QCOMPARE(openAfterAnswer, staysOpen);
        QCOMPARE(store().isReady(7), stored);
        QCOMPARE(store().QuestText[7], stored ? capital : QString());
        QCOMPARE(store().QuestText[0], stored ? u"6"_s : u"5"_s);
        QCOMPARE(host().EditBase, stored);
        // Storing has the list refilled on the stored number, then the save test run.
        QCOMPARE(host().calls,
                 stored ? QStringList({u"ReloadCombo"_s, u"TestSave"_s}) : QStringList());
        // The number stays selected whatever the answer was, so the list can be refilled on it.
        QCOMPARE(host().NumSelQuest, qint16(7));
    }

    void storingSavesWhenAlwaysSaveIsOn_data()
    {
        QTest::addColumn<QString>("alwaysSave");
        QTest::newRow("on") << u"1"_s;
        QTest::newRow("off") << u"0"_s;
    }
    void storingSavesWhenAlwaysSaveIsOn()
    {
        QFETCH(QString, alwaysSave);
        // This fixture brings its own store, settings and message recorder. The test must go
        // through main for them, since host() and messages() belong to the fake host, which has no
        // part here.
        MainWindow main;
        Form1& form = main.form();
        main.settings().set(keys::AlwaysSave, alwaysSave);
        const bool on = alwaysSave == u"1"_s;
        putQuestion(main.store(), 1, capital, capitalAnswers);
        // Brings the list in line with the one question put directly into the store, so the count
        // of 2 further down comes from the dialog's storing.
        form.ReloadCombo();

        form.NumSelQuest = 2;
        form.TitleText = u"Добавление вопроса №2"_s;
        const auto d = std::make_unique<Form3>(form);
        setTexts(*d, u"Самая высокая гора?"_s,
                 {u"Эверест"_s, u"Эльбрус"_s, u"Монблан"_s, u"Казбек"_s});
        d->Command1->click();

        QCOMPARE(main.messages().count(), 0);
        QCOMPARE(form.Combo1->count(), 2);
        QCOMPARE(form.Combo1->currentText(), u"Вопрос №2"_s);
        QCOMPARE(form.NumSelQuest, qint16(2));
        // With the setting on, storing writes the file and the save clears EditBase. With it off
        // no file appears, and EditBase stays true to mark the unsaved change.
        QCOMPARE(QFile::exists(form.BaseName), on);
        QCOMPARE(form.EditBase, !on);
        if (on)
            QVERIFY(!readFileBytes(form.BaseName).isEmpty());
    }

    // The timer's autosave runs while the dialog is open; the user typing in it
    // must keep the focus and the caret, not find the box left or its text selected.
    void autosaveWhileTyping()
    {
        MainWindow main;
        Form1& form = main.form();
        main.settings().set(keys::Interval, u"0"_s); // this tick saves
        form.NumSelQuest = 1;
        form.TitleText = u"Добавление вопроса №1"_s;
        const auto d = std::make_unique<Form3>(form);
        d->setWindowModality(Qt::ApplicationModal); // as the commands show it
        QVERIFY(activate(*d));
        QTRY_VERIFY(d->Text1(0)->hasFocus());
        typeText(d->Text1(0), u"Сто"_s);

        // Nothing has been stored yet, so the flag is set by hand to give the autosave something
        // to write. The slot is then called directly instead of waiting for the timer.
        form.EditBase = true;
        form.Timer1_Timer();
        QVERIFY(QFile::exists(form.BaseName)); // the autosave ran
        QVERIFY(!form.EditBase);

        QVERIFY(d->isEnabled());
        QVERIFY(d->Text1(0)->hasFocus());
        QVERIFY(d->Text1(0)->font().bold());
        QVERIFY(!d->Text1(0)->textCursor().hasSelection());
        // Had the autosave led to a new visit of the box, "Сто" would be selected and the typing
        // would replace it, leaving "лица" instead of "Столица".
        typeText(d->Text1(0), u"лица"_s);
        QCOMPARE(d->Text1(0)->toPlainText(), u"Столица"_s);
    }

    void leavingAddsNothing_data()
    {
        QTest::addColumn<bool>("titleBar");
        QTest::newRow("Отмена") << false;
        QTest::newRow("the window manager's close") << true;
    }

    // The close box window managers draw anyway does what "Отмена" does.
    void leavingAddsNothing()
    {
        QFETCH(bool, titleBar);
        const auto d = open(1, u"Добавление вопроса №1"_s);
        QVERIFY(activate(*d));
        setTexts(*d, u"Столица Франции?"_s, {u"Париж"_s, u"Лион"_s, u"Ницца"_s, u"Тулуза"_s});
        // Closing through the window handle takes the route of a close request from the window
        // system, not that of a button. The handle exists because activate() has shown the dialog.
        if (titleBar)
            d->windowHandle()->close();
        else
            d->Command2->click();
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QVERIFY(!store().isReady(1));
        QCOMPARE(store().QuestText[1], QString());
    }

    void keyboard()
    {
        const auto d = open(1, u"Добавление вопроса №1"_s);
        QVERIFY(activate(*d));
        QTRY_VERIFY(d->Text1(0)->hasFocus());

        // Esc does not throw the dialog away.
        QTest::keyClick(d->Text1(0), Qt::Key_Escape);
        QVERIFY(d->isVisible());

        // Enter belongs to the default button, which is still disabled.
        QTest::keyClick(d->Text1(0), Qt::Key_Return);
        QVERIFY(d->isVisible());
        // The disabled default button ignores Enter, and the box must not take the key as a line
        // break either.
        QCOMPARE(d->Text1(0)->toPlainText(), QString());

        // The file keeps no line breaks: Enter with a modifier types none (and
        // stores nothing either).
        typeText(d->Text1(0), u"Одна"_s);
        // Eight key presses fall between the two halves of the text, so an inserted break or a
        // moved caret shows in the final string. If one of them stored, the dialog would have
        // closed.
        for (const auto modifiers :
             {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
              Qt::ControlModifier | Qt::ShiftModifier, Qt::ControlModifier | Qt::KeypadModifier}) {
            QTest::keyClick(d->Text1(0), Qt::Key_Return, modifiers);
            QTest::keyClick(d->Text1(0), Qt::Key_Enter, modifiers);
        }
        typeText(d->Text1(0), u" строка"_s);
        QCOMPARE(d->Text1(0)->toPlainText(), u"Одна строка"_s);
        QCOMPARE(d->Text1(0)->document()->blockCount(), 1);
        QVERIFY(d->isVisible());

        // Typing has enabled the default button, so plain Enter now stores and closes. The four
        // answers are still empty, which does not prevent storing.
        QTest::keyClick(d->Text1(0), Qt::Key_Return);
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(store().QuestText[1], u"Одна строка"_s);
    }

    // Each break becomes one space, with CR LF counting as a single break. Neighbouring spaces are
    // not merged and the end is not trimmed, so two breaks give two spaces and a trailing one
    // leaves a trailing space.
    void pastedLineBreaksBecomeSpaces_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        QTest::newRow("LF") << u"a\nb"_s << u"a b"_s;
        QTest::newRow("CR LF is one break") << u"a\r\nb"_s << u"a b"_s;
        QTest::newRow("CR") << u"a\rb"_s << u"a b"_s;
        QTest::newRow("two lines") << u"a\n\nb"_s << u"a  b"_s;
        QTest::newRow("line and paragraph separators") << u"a\u2028b\u2029c"_s << u"a b c"_s;
        QTest::newRow("trailing break") << u"Москва\r\n"_s << u"Москва "_s;
        QTest::newRow("no break") << u"Рига"_s << u"Рига"_s;
    }

    // What the box shows is what the save writes: a break pasted in would be
    // shown as a new line and saved as a space.
    void pastedLineBreaksBecomeSpaces()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        const auto d = open(1, u"Добавление вопроса №1"_s);
        QApplication::clipboard()->setText(pasted);
        // Reading the text back detects platforms where the clipboard does not hold what was set;
        // there the row is skipped, not failed.
        if (QApplication::clipboard()->text() != pasted)
            QSKIP("no clipboard on this platform");

        QPlainTextEdit* box = d->Text1(3);
        // The caret goes between the brackets, so the paste lands inside existing text and spaces
        // at its edges stay visible: "Москва" with a trailing break must give "[Москва ]".
        box->setPlainText(u"[]"_s);
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(1);
        // textCursor() returns a copy, so moving it has no effect on the box until it is set back.
        box->setTextCursor(cursor);
        box->paste();
        QCOMPARE(box->toPlainText(), u'[' + shown + u']');
        QCOMPARE(box->document()->blockCount(), 1);
        // The caret must end right after the pasted text as shown, not as copied: "a\r\nb" has
        // four characters but shows three, so the position is 1 + 3 = 4.
        QCOMPARE(box->textCursor().position(), 1 + shown.size());

        d->Command1->click();
        // Index 2 is the third answer. Box 3 lands there because answer 1 is still the correct
        // one, so the stored order equals the box order.
        QCOMPARE(store().QuestVersions[1][2], u'[' + shown + u']');
    }

    void pasteBringsPlainText()
    {
        const auto d = open(1, u"Добавление вопроса №1"_s);
        // The clipboard takes ownership in setMimeData(), so the object is not deleted here. It
        // offers both HTML and plain text, which forces the box to choose.
        auto* mime = new QMimeData;
        mime->setHtml(u"<b>Жирный</b> <i>текст</i>"_s);
        mime->setText(u"Жирный текст"_s);
        QApplication::clipboard()->setMimeData(mime);
        if (!QApplication::clipboard()->mimeData() ||
            !QApplication::clipboard()->mimeData()->hasHtml())
            QSKIP("no clipboard on this platform");

        d->Text1(2)->paste();
        QCOMPARE(d->Text1(2)->toPlainText(), u"Жирный текст"_s);
        QTextCursor cursor(d->Text1(2)->document());
        // A cursor reports the format of the character before it, so position 2 looks at the
        // second letter of the word that is bold in the HTML.
        cursor.setPosition(2);
        QVERIFY(!cursor.charFormat().font().bold());
        QVERIFY(!cursor.charFormat().hasProperty(QTextFormat::FontWeight));
        QVERIFY(d->Command1->isEnabled());
    }

    // The label under the question names the other questions with the same
    // folded text as it is typed; the number being changed never counts.
    void repeatLabel_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("typed"); // replaces the question text
        QTest::addColumn<QString>("label");
        // Case, the leading spaces and the question mark do not count in the folded comparison.
        // Number 5 is listed although one of its answers differs, because the label looks at
        // question texts alone.
        QTest::newRow("add, same text folded")
            << 2 << u"  столица РОССИИ"_s << u"Такой вопрос уже есть: №4, №5, №9"_s;
        QTest::newRow("change: its own number left out")
            << 4 << capital << u"Такой вопрос уже есть: №5, №9"_s;
        QTest::newRow("other answers do not matter")
            << 2 << u"Столица Франции"_s << u"Такой вопрос уже есть: №6"_s;
        QTest::newRow("no-break space folds as a space")
            << 2 << u"самая длинная река"_s << u"Такой вопрос уже есть: №12"_s;
        QTest::newRow("a start of a text is no repeat") << 2 << u"Столица"_s << QString();
        QTest::newRow("the only one of its text") << 6 << u"Столица Франции?"_s << QString();
        QTest::newRow("empty text") << 2 << QString() << QString();
    }
    void repeatLabel()
    {
        QFETCH(int, number);
        QFETCH(QString, typed);
        QFETCH(QString, label);
        putDuplicatesFixture();
        const auto d = open(number, u"Изменение вопроса №"_s + QString::number(number));
        // The rows for numbers 4 and 6 open with a stored question, so the box is emptied for the
        // typed text to stand alone.
        d->Text1(0)->clear();
        typeText(d->Text1(0), typed);
        QCOMPARE(d->Text1(0)->toPlainText(), typed);
        QCOMPARE(d->lblRepeat->text(), label);
        // The dialog is never shown here, so isVisible() would be false; this asks whether the
        // label would show along with it. It holds for rows with an empty label as well, so the
        // label is not hidden when there is nothing to say.
        QVERIFY(d->lblRepeat->isVisibleTo(d.get()));
        // A screen reader reads the warning itself.
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(d->lblRepeat);
        // The interface belongs to Qt's accessibility cache and must not be deleted here.
        QVERIFY(spoken);
        QCOMPARE(spoken->text(QAccessible::Name), label);
    }

    // The other bases of the folder count too, each named with its numbers;
    // past five numbers in all the rest are counted.
    void repeatLabelNamesOtherBases_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("label");
        QTest::newRow("this base and two others")
            << u"столица  франции"_s
            << u"Такой вопрос уже есть: №6; в базе b.qb3 №1; в базе c.qb1 №3"_s;
        QTest::newRow("another base only")
            << u"Кто написал «Войну и мир»"_s << u"Такой вопрос уже есть: в базе b.qb3 №2"_s;
        // The store has the text at 7 and 8 and c.qb1 has it at 1, 2, 4 and 5, six in all. Five
        // are named, this base's first, and the last is counted as one more.
        QTest::newRow("past five in all")
            << u"Копия"_s << u"Такой вопрос уже есть: №7, №8; в базе c.qb1 №1, №2, №4 и ещё 1"_s;
        QTest::newRow("nowhere") << u"Год основания Магадана?"_s << QString();
    }
    void repeatLabelNamesOtherBases()
    {
        QFETCH(QString, typed);
        QFETCH(QString, label);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir d(dir.path());
        // The answers are the same for all these questions, since they play no part in the label.
        const auto question = [](const QString& text) {
            return FixtureQuestion{text, {u"да"_s, u"нет"_s, u"может быть"_s, u"не знаю"_s}};
        };
        QVERIFY(writeBase(d.filePath(u"b.qb3"_s), {question(u"Столица Франции?"_s),
                                                   question(u"Кто написал «Войну и мир»?"_s)})
                    .isEmpty());
        // Numbers follow the order of this list, so the folded text "копия" stands at 1, 2, 4 and
        // 5 and the question about France at 3.
        QVERIFY(writeBase(d.filePath(u"c.qb1"_s), {question(u"копия"_s), question(u"Копия!"_s),
                                                   question(u"Столица Франции"_s),
                                                   question(u"копия"_s), question(u"копия"_s)})
                    .isEmpty());
        // The open base's own file on disk is left out: its questions are the store's.
        QVERIFY(writeBase(d.filePath(u"open.qb2"_s), {question(u"Копия"_s)}).isEmpty());
        putDuplicatesFixture();
        putQuestion(store(), 7, u"копия"_s, capitalAnswers);
        putQuestion(store(), 8, u"копия"_s, capitalAnswers);
        check::Collection& collection = host().baseWatch().collection();
        collection.follow(dir.path(), d.filePath(u"open.qb2"_s));
        // The folder's bases are read while the event loop runs. The label is compared once,
        // without retrying, so the collection has to settle before the dialog opens.
        QVERIFY(QTest::qWaitFor([&] { return collection.settled(); }, 10000));

        const auto dialog = open(2, u"Добавление вопроса №2"_s);
        typeText(dialog->Text1(0), typed);
        QCOMPARE(dialog->lblRepeat->text(), label);
    }

    // A base of the folder saved by another program while the dialog is open
    // shows in the label without a key typed.
    void repeatLabelFollowsTheFolder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        check::Collection& collection = host().baseWatch().collection();
        collection.follow(dir.path(), QString());
        const auto dialog = open(1, u"Добавление вопроса №1"_s);
        typeText(dialog->Text1(0), u"Год основания Магадана?"_s);
        // Empty at this point because no base holds the question yet; the file is written
        // afterwards.
        QCOMPARE(dialog->lblRepeat->text(), QString());
        QVERIFY(
            writeBase(QDir(dir.path()).filePath(u"later.qb4"_s),
                      {{u"Год основания Магадана"_s, {u"1939"_s, u"1929"_s, u"1949"_s, u"1959"_s}}})
                .isEmpty());
        // Retried for up to ten seconds, because the change in the folder is noticed only as
        // events are processed. No key is pressed meanwhile, so the label has to update by itself.
        QTRY_COMPARE_WITH_TIMEOUT(dialog->lblRepeat->text(),
                                  u"Такой вопрос уже есть: в базе later.qb4 №1"_s, 10000);
    }

    // Opened on a repeat it says so at once; then it follows each key, and
    // storing goes on as before (a warning, never a block).
    void repeatLabelFollowsTypingAndNeverBlocks()
    {
        // The first answers differ, а1 to а8, so the questions repeat each other by text without
        // being exact duplicates. That is why storing asks nothing at the end.
        for (int n = 1; n <= 8; ++n)
            putQuestion(store(), n, u"Копия"_s,
                        {u"а"_s + QString::number(n), u"б"_s, u"в"_s, u"г"_s});
        const auto d = open(3, u"Изменение вопроса №3"_s);
        // Seven other questions have this text. Number 3 is left out, 1, 2, 4, 5 and 6 are named,
        // and 7 and 8 make up the two that are counted.
        QCOMPARE(d->lblRepeat->text(), u"Такой вопрос уже есть: №1, №2, №4, №5, №6 и ещё 2"_s);
        typeText(d->Text1(0), u"!"_s); // folds away
        QVERIFY(!d->lblRepeat->text().isEmpty());
        typeText(d->Text1(0), u"н"_s);
        QCOMPARE(d->lblRepeat->text(), QString());
        // Text set by code updates the label just as typed text does.
        d->Text1(0)->setPlainText(u"копия"_s);
        QVERIFY(!d->lblRepeat->text().isEmpty());
        d->Command1->click();
        // The label still warns, but the exact search finds nothing: the lower-case text differs
        // from every stored "Копия", number 3's own included.
        QCOMPARE(messages().count(), 0);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(store().QuestText[3], u"копия"_s);
    }
};

// The class has Q_OBJECT in a .cpp file, so the generated moc file must be included here, after
// the class definition.
QBE_UI_TEST_MAIN(TestForm3)
#include "tst_form3.moc"
