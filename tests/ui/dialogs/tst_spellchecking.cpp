// Spelling in the question dialog: the wavy underline as the user types, the
// context menu of a misspelt word and what its entries do.

#include "UiTestSupport.h"

#include "base/AppInfo.h"
#include "settings/SettingsStore.h"
#include "spell/Speller.h"
#include "ui/dialogs/Form3.h"
#include "ui/dialogs/SpellChecking.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::ui;
using namespace qb::test;

namespace {

// The words drawn with `style` (the spelling underline unless told), in order.
QStringList underlined(const QPlainTextEdit* box,
                       QTextCharFormat::UnderlineStyle style = QTextCharFormat::SpellCheckUnderline)
{
    QStringList words;
    // Only the first block is read, so the texts checked here have to be one paragraph. The ranges
    // come from the layout's additional formats, which lie over the text without being part of the
    // document's own character formats.
    const QTextBlock block = box->document()->firstBlock();
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        // Range offsets count from the start of the block. Each range gives one entry, so a word
        // drawn as two adjoining ranges would come out as two strings and fail the comparison.
        if (range.format.underlineStyle() == style)
            words.append(block.text().mid(range.start, range.length));
    }
    return words;
}

// The probable names, drawn with the fainter dotted line.
QStringList dotted(const QPlainTextEdit* box)
{
    return underlined(box, QTextCharFormat::DotLine);
}

// A point inside the character at `position`, in the box's viewport.
QPoint pointAt(QPlainTextEdit* box, int position)
{
    // A separate cursor on the same document, so measuring does not move the box's own caret, on
    // which the marking of a half-typed word depends.
    QTextCursor cursor(box->document());
    cursor.setPosition(position);
    const QRect before = box->cursorRect(cursor);
    cursor.setPosition(position + 1);
    const QRect after = box->cursorRect(cursor);
    // Halfway between the caret's places before and after the character. Both must lie on one
    // visual line, and `position` must be below the text length, since `position + 1` has to be a
    // valid caret place.
    return QPoint((before.left() + after.left()) / 2, before.center().y());
}

// Separators become "---", so comparing two lists checks the grouping of the entries as well as
// their order.
QStringList actionTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts.append(action->isSeparator() ? u"---"_s : action->text());
    return texts;
}

// The match is exact and the first hit wins; null means there is no such entry. A suggestion's
// entry carries just the word, so it can be looked up by the corrected spelling.
QAction* menuEntry(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

// Most tests put a question into the fake host's store, open the real dialog on it and read the
// result from the boxes' layout formats, the menu entries, the dictionary file and the recorded
// messages. Menus are mostly built directly through createContextMenu(); the two tests that open
// them by key or mouse answer the popup from a timer.
class TestSpellChecking : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeHost> m_host;
    std::unique_ptr<MessageRecorder> m_messages;

    std::unique_ptr<Form3> open(const QString& question, const std::array<QString, 4>& answers)
    {
        // The question's number is 3 while the count is 1, so the two cannot be mistaken for each
        // other. All the arrays and NumSelQuest must use the same number.
        int n = 3;
        m_host->store().QuestText[n] = question;
        m_host->store().QuestVersions[n] = answers;
        m_host->store().QuestReady[n] = 1;
        m_host->store().setCount(1);
        m_host->NumSelQuest = qint16(n);
        m_host->TitleText = u"Изменение вопроса"_s;
        // The store has to be filled before this point: several tests read the boxes without ever
        // showing the dialog. Callers keep the result in a local variable, so the dialog is gone
        // before cleanup() drops the host.
        return std::make_unique<Form3>(*m_host);
    }

    static SpellChecking* spelling(Form3& d) { return d.findChild<SpellChecking*>(); }

    QString dictionaryFile() const
    {
        // Worked out from the current host's settings on each call, so it can be used only between
        // init() and cleanup().
        return spell::userDictionaryFile(m_host->settings().folder(appTitle()));
    }

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test leave out the test functions, so missing dictionaries show
        // up as one clear message instead of many failed comparisons.
        if (!dialogSpeller(QDir::tempPath()).isActive())
            QFAIL("the tests need the hunspell-ru and hunspell-en-us packages (scripts/deps.sh)");
    }
    void init()
    {
        // Runs before each test function and each data row, so no row sees the store or messages
        // of the one before.
        m_host = std::make_unique<FakeHost>();
        m_messages = std::make_unique<MessageRecorder>();
    }
    void cleanup()
    {
        // Taken down in the reverse order of init().
        m_messages.reset();
        m_host.reset();
    }

    void misspeltWordsAreUnderlined_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("two typos")
            << u"Какая карова даёт малако?"_s << QStringList{u"карова"_s, u"малако"_s};
        // Nothing may be marked: neither the capitalised first word, nor ё, nor the hyphenated
        // кто-то, nor a number with a letter ending.
        QTest::newRow("capital at the start, ё, hyphen")
            << u"Почему ёлка кто-то поставил в 1999-м?"_s << QStringList{};
        QTest::newRow("English name and typo")
            << u"Кто написал Hamlet, Shakspeare?"_s << QStringList{u"Shakspeare"_s};
        // The combining accent takes a place of its own, so «каралевы» starts at 11, not 10. An
        // offset counted in the text without the accent would underline " каралев" instead.
        QTest::newRow("stress mark kept in the underline")
            << u"Где за\u0301мок каралевы?"_s << QStringList{u"каралевы"_s};
        // The word mixes letters of two alphabets and must be marked whole, not split where the
        // alphabet changes.
        QTest::newRow("wrong layout letter") << u"Скажи пpивет"_s << QStringList{u"пpивет"_s};
    }
    void misspeltWordsAreUnderlined()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        // Box 0 is the question and box i + 1 holds answer i, so «Москва» is in Text1(2) and
        // «сабака» in Text1(3). The row's text goes into both the question and the first answer.
        const auto d = open(text, {text, u"Москва"_s, u"сабака"_s, u"Рига"_s});
        d->show();
        QCoreApplication::processEvents();
        QVERIFY(!d->Command1->isEnabled()); // underlining is no edit
        for (int i : {0, 1})
            QCOMPARE(underlined(d->Text1(i)), words);
        QCOMPARE(underlined(d->Text1(2)), QStringList{});
        QCOMPARE(underlined(d->Text1(3)), QStringList{u"сабака"_s});
    }

    void underlineFollowsTyping()
    {
        const auto d = open(QString(), {u"а"_s, u"б"_s, u"в"_s, u"г"_s});
        QPlainTextEdit* box = d->Text1(0);
        d->show();
        box->setFocus();
        box->clear();
        // The word at the caret is still being typed: no line under it yet.
        typeText(box, u"Где живёт сабак"_s);
        QCOMPARE(underlined(box), QStringList{});
        typeText(box, u"а"_s);
        QCOMPARE(underlined(box), QStringList{});
        // A space after it finishes it.
        typeText(box, u" "_s);
        QCOMPARE(underlined(box), QStringList{u"сабака"_s});
        // Back into the word with Backspace is typing it again.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(box, Qt::Key_Backspace);
        // Four Backspaces take away the space and «ака», leaving «саб» with the caret right after
        // it.
        QCOMPARE(underlined(box), QStringList{});
        // This completes «сабака» again, and the question mark ends the word just as the space
        // did.
        typeText(box, u"ака?"_s);
        QCOMPARE(box->toPlainText(), u"Где живёт сабака?"_s);
        QCOMPARE(underlined(box), QStringList{u"сабака"_s});
        // The caret leaving a word finishes it too.
        typeText(box, u" Где каровы"_s);
        QCOMPARE(underlined(box), QStringList{u"сабака"_s});
        // Home changes no text, so the marking has to follow caret moves as well as edits.
        QTest::keyClick(box, Qt::Key_Home);
        // The extra parentheses keep the comma between the braces from splitting the macro's
        // arguments.
        QCOMPARE(underlined(box), (QStringList{u"сабака"_s, u"каровы"_s}));
        box->selectAll();
        typeText(box, u"Где живёт собака?"_s);
        QCOMPARE(underlined(box), QStringList{});
        // A text set as a whole is marked at once, its last word too.
        box->setPlainText(u"Где живёт сабака"_s);
        QCOMPARE(underlined(box), QStringList{u"сабака"_s});
    }

    void probableNamesGetTheFaintLine()
    {
        const QString text = u"Что написал Тургенев в Росии?"_s;
        const auto d = open(text, {u"Амундсен"_s, u"Зорька"_s, u"Ночка"_s, u"Пеструшка"_s});
        // A name no word is one typo from; «Росии» is one from «России».
        QCOMPARE(underlined(d->Text1(0)), QStringList{u"Росии"_s});
        QCOMPARE(dotted(d->Text1(0)), QStringList{u"Тургенев"_s});
        // The name is the first and only word of its box, so a capital at the start of a text does
        // not keep it from being taken for a name.
        QCOMPARE(dotted(d->Text1(1)), QStringList{u"Амундсен"_s});
        // The same menu as a misspelling's.
        QPlainTextEdit* box = d->Text1(0);
        const std::unique_ptr<QMenu> menu(
            spelling(*d)->createContextMenu(box, pointAt(box, int(text.indexOf(u"Тургенев"_s)))));
        QVERIFY(menuEntry(*menu, u"Добавить в словарь"_s));
        QVERIFY(menuEntry(*menu, u"Пропустить"_s));
    }

    // A screen reader hears of a misspelt word through the text's attributes.
    void misspeltWordsAreToldToScreenReaders()
    {
        const QString text = u"Какая карова даёт молоко?"_s;
        const auto d = open(text, {u"Бурёнка"_s, u"Зорька"_s, u"Ночка"_s, u"Пеструшка"_s});
        QPlainTextEdit* box = d->Text1(0);
        // Qt keeps the interface in its own cache; the test must not delete it.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
        QVERIFY(iface && iface->textInterface());
        QCOMPARE(iface->text(QAccessible::Name), box->accessibleName());
        QAccessibleTextInterface* t = iface->textInterface();
        QCOMPARE(t->text(0, t->characterCount()), text);
        const int typo = int(text.indexOf(u"карова"_s));
        int start = -1, end = -1;
        // The end offset is exclusive. Here `typo` is 6, so asking at 8 has to report the run from
        // 6 to 12, the whole word and not just the character asked about.
        QCOMPARE(t->attributes(typo + 2, &start, &end), u"invalid:spelling;"_s);
        QCOMPARE(std::pair(start, end), std::pair(typo, typo + 6));
        // Around it the runs carry nothing, and end where the word begins and ends.
        QCOMPARE(t->attributes(1, &start, &end), QString());
        QCOMPARE(std::pair(start, end), std::pair(0, typo));
        // Position 13 is the first letter of «даёт»; its run goes from 12, the space after the
        // typo, to 25, the end of the text.
        QCOMPARE(t->attributes(typo + 7, &start, &end), QString());
        QCOMPARE(std::pair(start, end), std::pair(typo + 6, int(text.size())));
        // Fixed, the word is no longer reported.
        iface->editableTextInterface()->replaceText(typo, typo + 6, u"корова"_s);
        QCOMPARE(box->toPlainText(), u"Какая корова даёт молоко?"_s);
        QCOMPARE(t->attributes(typo + 2, &start, &end), QString());
    }

    void keyboardMenuKeysOpenTheCaretsWord_data()
    {
        QTest::addColumn<bool>("shiftF10");
        QTest::newRow("Shift+F10") << true;
        QTest::newRow("Menu key") << false;
    }
    void keyboardMenuKeysOpenTheCaretsWord()
    {
        QFETCH(bool, shiftF10);
        const QString text = u"Превет всем"_s;
        const auto d = open(text, {u"Бурёнка"_s, u"Зорька"_s, u"Ночка"_s, u"Пеструшка"_s});
        QPlainTextEdit* box = d->Text1(0);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        box->setFocus();
        // textCursor() returns a copy, so the new position takes effect only through
        // setTextCursor().
        QTextCursor caret = box->textCursor();
        caret.setPosition(2);
        box->setTextCursor(caret);
        QStringList seen;
        // Queued before the key press and after the wait above, which would otherwise fire it too
        // early. `seen` is read as soon as the press returns, so this has to run while the menu is
        // open, inside the menu's own event loop.
        QTimer::singleShot(0, d.get(), [&seen] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            seen = actionTexts(*menu);
            if (QAction* fix = menuEntry(*menu, u"Привет"_s))
                fix->trigger();
            // Triggering an action from code does not close its menu, so the menu has to be closed
            // here for the press to return.
            menu->close();
        });
        if (shiftF10) {
            QTest::keyClick(box, Qt::Key_F10, Qt::ShiftModifier);
        } else {
            // The mouse is elsewhere: the menu is still the caret's word's.
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(1, 1),
                                    box->mapToGlobal(QPoint(1, 1)));
            // A keyboard request goes to the box itself, as the widget with the focus; the mouse
            // test sends its event to the viewport.
            QApplication::sendEvent(box, &event);
        }
        QVERIFY2(seen.contains(u"Привет"_s), qPrintable(seen.join(u" | "_s)));
        QCOMPARE(box->toPlainText(), u"Привет всем"_s);
    }

    void ctrlZRightAfterAnAdditionTakesItBack()
    {
        const auto d = open(u"Что такое флюггегехаймен?"_s,
                            {u"Бурёнка"_s, u"Зорька"_s, u"Ночка"_s, u"Пеструшка"_s});
        QPlainTextEdit* box = d->Text1(0);
        d->show();
        box->setFocus();
        // "Что такое " is 10 characters long, so 12 falls on the third letter of the unknown word.
        const std::unique_ptr<QMenu> menu(spelling(*d)->createContextMenu(box, pointAt(box, 12)));
        menuEntry(*menu, u"Добавить в словарь"_s)->trigger();
        QCOMPARE(underlined(box), QStringList{});
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(underlined(box), QStringList{u"флюггегехаймен"_s});
        QCOMPARE(readFileBytes(dictionaryFile()), QByteArray());
        // The key press was used up by taking the word back; it did not undo anything in the text
        // as well.
        QCOMPARE(box->toPlainText(), u"Что такое флюггегехаймен?"_s);
        // After an edit Ctrl+Z is the text's own again.
        const std::unique_ptr<QMenu> again(spelling(*d)->createContextMenu(box, pointAt(box, 12)));
        menuEntry(*again, u"Добавить в словарь"_s)->trigger();
        // Moving the caret is not an edit. It is the "!" typed next that hands Ctrl+Z back to the
        // text.
        box->moveCursor(QTextCursor::End);
        typeText(box, u"!"_s);
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(box->toPlainText(), u"Что такое флюггегехаймен?"_s);
        // This second Ctrl+Z removed only the "!"; the word stays in the file, in UTF-8 and
        // followed by a line feed.
        QCOMPARE(readFileBytes(dictionaryFile()), u"флюггегехаймен\n"_s.toUtf8());
    }

    void menuOfMisspeltWord()
    {
        const QString text = u"Какая карова даёт молоко?"_s;
        const auto d = open(text, {u"Бурёнка"_s, u"Зорька"_s, u"Ночка"_s, u"Пеструшка"_s});
        QPlainTextEdit* box = d->Text1(0);
        // The expected entries come from the speller itself, so the test does not depend on which
        // words the installed dictionary offers, apart from «корова» and the limit of five.
        const QStringList suggestions = dialogSpeller(QDir::tempPath()).suggestions(u"карова"_s);
        QVERIFY(!suggestions.isEmpty());
        QVERIFY(suggestions.size() <= 5);
        QVERIFY(suggestions.contains(u"корова"_s));

        const std::unique_ptr<QMenu> standard(box->createStandardContextMenu());
        const std::unique_ptr<QMenu> menu(
            spelling(*d)->createContextMenu(box, pointAt(box, int(text.indexOf(u"карова"_s)) + 2)));
        // The order is fixed: suggestions, the two word entries, a separator, then the box's
        // standard menu unchanged.
        const QStringList expected =
            suggestions + QStringList{u"Добавить в словарь"_s, u"Пропустить"_s, u"---"_s} +
            actionTexts(*standard);
        QCOMPARE(actionTexts(*menu), expected);

        // On a known word and on a space: the box's own menu only.
        for (int at : {int(text.indexOf(u"даёт"_s)) + 1, 0}) {
            // The positions tried are 14, inside «даёт», and 0, the first letter of «Какая».
            const std::unique_ptr<QMenu> plain(
                spelling(*d)->createContextMenu(box, pointAt(box, at)));
            QCOMPARE(actionTexts(*plain), actionTexts(*standard));
        }
    }

    void suggestionReplacesWordInOneUndoStep()
    {
        const QString text = u"Какая карова даёт молоко?"_s;
        const auto d = open(text, {u"Бурёнка"_s, u"Зорька"_s, u"Ночка"_s, u"Пеструшка"_s});
        QPlainTextEdit* box = d->Text1(0);
        // Checked beforehand, so that the button being enabled further down can only come from the
        // replacement.
        QVERIFY(!d->Command1->isEnabled());
        const std::unique_ptr<QMenu> menu(
            spelling(*d)->createContextMenu(box, pointAt(box, int(text.indexOf(u"карова"_s)))));
        QAction* fix = menuEntry(*menu, u"корова"_s);
        QVERIFY(fix);
        fix->trigger();
        QCOMPARE(box->toPlainText(), u"Какая корова даёт молоко?"_s);
        QCOMPARE(underlined(box), QStringList{});
        QVERIFY(d->Command1->isEnabled());
        // A single undo must bring back the whole old word, so removing it and inserting the new
        // one have to form one edit.
        box->undo();
        QCOMPARE(box->toPlainText(), text);
        box->redo();
        QCOMPARE(box->toPlainText(), u"Какая корова даёт молоко?"_s);
    }

    void rightClickOpensTheMenuAndAChoiceApplies()
    {
        const QString text = u"Превет всем"_s;
        const auto d = open(text, {u"Бурёнка"_s, u"Зорька"_s, u"Ночка"_s, u"Пеструшка"_s});
        QPlainTextEdit* box = d->Text1(0);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        QStringList seen;
        QTimer::singleShot(0, d.get(), [&seen] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            seen = actionTexts(*menu);
            if (QAction* fix = menuEntry(*menu, u"Привет"_s))
                fix->trigger();
            menu->close();
        });
        const QPoint at = pointAt(box, 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, box->viewport()->mapToGlobal(at));
        // pointAt() gives viewport coordinates, so the event goes to the viewport. Here the word
        // is chosen by the mouse position, not by the caret.
        QApplication::sendEvent(box->viewport(), &event);
        QVERIFY2(seen.contains(u"Привет"_s), qPrintable(seen.join(u" | "_s)));
        QCOMPARE(box->toPlainText(), u"Привет всем"_s);
    }

    void addToDictionaryClearsEveryBoxAndSaves()
    {
        const auto d = open(u"Что такое флюггегехаймен?"_s,
                            {u"флюггегехаймен"_s, u"Зорька"_s, u"Ночка"_s, u"Пеструшка"_s});
        QCOMPARE(underlined(d->Text1(1)), QStringList{u"флюггегехаймен"_s});
        QPlainTextEdit* box = d->Text1(0);
        const std::unique_ptr<QMenu> menu(spelling(*d)->createContextMenu(box, pointAt(box, 12)));
        QAction* add = menuEntry(*menu, u"Добавить в словарь"_s);
        QVERIFY(add);
        add->trigger();
        QCOMPARE(underlined(box), QStringList{});
        // The menu was opened on the question, yet the answer box has to lose its underline too:
        // an added word counts for the whole dialog.
        QCOMPARE(underlined(d->Text1(1)), QStringList{});
        QCOMPARE(readFileBytes(dictionaryFile()), u"флюггегехаймен\n"_s.toUtf8());
        QCOMPARE(box->toPlainText(), u"Что такое флюггегехаймен?"_s);
        QCOMPARE(m_messages->count(), 0);
        // Drawing the text anew is no edit: nothing to store, nothing to undo.
        QVERIFY(!d->Command1->isEnabled());
        QVERIFY(!box->document()->isUndoAvailable());
    }

    void skipClearsTheWordWithoutSaving()
    {
        const auto d = open(u"Что такое кракозябра?"_s,
                            {u"кракозябра"_s, u"Зорька"_s, u"Ночка"_s, u"Пеструшка"_s});
        QPlainTextEdit* box = d->Text1(0);
        const std::unique_ptr<QMenu> menu(spelling(*d)->createContextMenu(box, pointAt(box, 12)));
        QAction* skip = menuEntry(*menu, u"Пропустить"_s);
        QVERIFY(skip);
        skip->trigger();
        QCOMPARE(underlined(box), QStringList{});
        QCOMPARE(underlined(d->Text1(1)), QStringList{});
        // Checks that the file does not exist rather than that it is empty: skipping must not even
        // create it.
        QVERIFY(!QFileInfo::exists(dictionaryFile()));
        QVERIFY(!d->Command1->isEnabled());
    }

    void failedAddIsReportedAndWordStaysUnderlined()
    {
        const auto d = open(u"Что такое бубубурбуль?"_s,
                            {u"Бурёнка"_s, u"Зорька"_s, u"Ночка"_s, u"Пеструшка"_s});
        // The directory is made only after the dialog has opened, so it is the saving that fails.
        QVERIFY(QDir().mkpath(dictionaryFile())); // a folder where the file would go
        QPlainTextEdit* box = d->Text1(0);
        const std::unique_ptr<QMenu> menu(spelling(*d)->createContextMenu(box, pointAt(box, 12)));
        QAction* add = menuEntry(*menu, u"Добавить в словарь"_s);
        QVERIFY(add);
        add->trigger();
        QCOMPARE(m_messages->count(), 1);
        QVERIFY(m_messages->texts().value(0).contains(u"№"_s));
        // A word that could not be saved must not count as known for the session either.
        QCOMPARE(underlined(box), QStringList{u"бубубурбуль"_s});
    }

    void withoutDictionariesTheMenuSaysWhatToInstall()
    {
        QTemporaryDir empty;
        // A speller of its own, whose only dictionary folder is empty, stands in for a machine
        // without dictionaries; the shared dialog speller is left alone.
        spell::Speller speller(QStringList{empty.path()});
        // Locals are destroyed in reverse order, so the checker and the box go before their parent
        // window, which therefore never deletes these stack objects, and the speller outlives the
        // checker that uses it.
        QWidget window;
        QPlainTextEdit box(&window);
        SpellChecking checking(speller, &window);
        checking.attach(&box);
        box.setPlainText(u"Какая карова даёт малако?"_s);
        QCOMPARE(underlined(&box), QStringList{});

        const std::unique_ptr<QMenu> standard(box.createStandardContextMenu());
        const std::unique_ptr<QMenu> menu(checking.createContextMenu(&box, pointAt(&box, 8)));
        const QStringList expected = QStringList{speller.note(), u"---"_s} + actionTexts(*standard);
        QCOMPARE(actionTexts(*menu), expected);
        // The note is there to be read, not chosen, so its entry is disabled.
        QVERIFY(!menu->actions().first()->isEnabled());
        QVERIFY(speller.note().contains(u"hunspell-ru"_s));
        QCOMPARE(box.toPlainText(), u"Какая карова даёт малако?"_s);
    }
};

QBE_UI_TEST_MAIN(TestSpellChecking)
#include "tst_spellchecking.moc"
