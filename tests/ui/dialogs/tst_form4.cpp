// The information dialog: what it shows, what storing writes and what it
// leaves alone.

#include "UiTestSupport.h"

#include "ui/dialogs/Form4.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::ui;
using namespace qb::test;

// Opens the real dialog over a FakeHost and compares its widgets, the stored record and the host's
// flags and call log with what each case expects. QtTest runs init before every test function and
// data row and cleanup after it, so no state carries over. A test fills the host and its store
// first, then calls open(), then acts on the boxes and buttons. The dialog is a local of the test
// and works on the host by reference, so it is destroyed before cleanup drops the host.
class TestForm4 : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeHost> m_host;
    FakeHost& host() { return *m_host; }
    QuestionStore& store() { return m_host->store(); }

    // Uses show() rather than exec(), so control returns to the test at once. The caller owns the
    // dialog and can still query it after a button has hidden it.
    std::unique_ptr<Form4> open()
    {
        auto d = std::make_unique<Form4>(host());
        d->show();
        return d;
    }

    // Gives the six fields different texts, so a box wired to the wrong field fails a comparison.
    // Must run before open() for the dialog to show these values.
    void putInformation()
    {
        auto& info = store().BaseInformation;
        info[Author] = u"Автор"_s;
        info[Compositor] = u"Наборщик"_s;
        info[Description] = u"Описание"_s;
        info[Year] = u"1999"_s;
        info[Site] = u"site.ru"_s;
        info[Version] = u"0.05.1"_s;
        host().BaseNF = u"база.qb2"_s;
        host().ZeroInfo = false;
    }

private slots:
    // Every control speaks a name of its own.
    void everyControlIsNamed()
    {
        auto d = open();
        const QStringList faults = unnamedControls(d.get());
        // On failure the message lists all the faults, joined with semicolons.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
    }

    void init() { m_host = std::make_unique<FakeHost>(); }
    void cleanup() { m_host.reset(); }

    void showsTheRecordInItsOrder()
    {
        putInformation();
        auto d = open();
        QCOMPARE(d->windowTitle(), u"Информация о база.qb2"_s);
        // Box order, not the order putInformation() fills the fields in: the description is box 1
        // and the compositor box 2.
        const QStringList labels{u"Автор:"_s, u"Описание:"_s, u"Наборщик:"_s,
                                 u"Год:"_s,   u"Сайт:"_s,     u"Версия:"_s};
        const QStringList texts{u"Автор"_s, u"Описание"_s, u"Наборщик"_s,
                                u"1999"_s,  u"site.ru"_s,  u"0.05.1"_s};
        const QStringList tips{u"Автор вопросов"_s,
                               u"Описание базы вопросов"_s,
                               u"Наборщик базы вопросов"_s,
                               u"Год создания вопросов"_s,
                               u"Сайт"_s,
                               u"Версия редактора"_s};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(d->Label1(i)->text(), labels[i]);
            QCOMPARE(d->Text1(i)->text(), texts[i]);
            QCOMPARE(d->Text1(i)->toolTip(), tips[i]);
            // Only box 5, the version, is read-only.
            QCOMPARE(d->Text1(i)->isReadOnly(), i == 5);
        }
        // Nothing has been edited yet, so there is nothing to store.
        QVERIFY(!d->Command1->isEnabled());
        QVERIFY(d->Command1->isDefault());
        QCOMPARE(d->Command1->text(), u"Сохранить"_s);
        QCOMPARE(d->Command1->toolTip(), u"Сохранить изменения"_s);
        QCOMPARE(d->Command2->text(), u"Отмена"_s);
        QCOMPARE(d->Command2->toolTip(), u"Выйти без изменений"_s);
    }

    void newBaseShowsVersionAndUnnamed()
    {
        host().BaseNF = u"UnNamed"_s;
        store().BaseInformation[Version] = editorVersionText();
        auto d = open();
        QCOMPARE(d->windowTitle(), u"Информация о UnNamed"_s);
        // Pins the text editorVersionText() returns, so a change of version needs this literal
        // changed too.
        QCOMPARE(d->Text1(5)->text(), u"0.07.2"_s);
    }

    void storesWhatWasTyped_data()
    {
        QTest::addColumn<QStringList>("typed"); // boxes 0..4
        QTest::addColumn<bool>("zeroInfo");
        // The version still holds 0.05.1 in this row, yet ZeroInfo is expected to be true: the
        // version does not count as information, while a single filled box among 0 to 4 does.
        QTest::newRow("all empty") << QStringList{{}, {}, {}, {}, {}} << true;
        QTest::newRow("only the year") << QStringList{{}, {}, {}, u"2001"_s, {}} << false;
        QTest::newRow("all filled") << QStringList{u"А"_s, u"О"_s, u"Н"_s, u"Г"_s, u"С"_s} << false;
    }
    void storesWhatWasTyped()
    {
        QFETCH(QStringList, typed);
        QFETCH(bool, zeroInfo);
        putInformation();
        // Starts the flag at the opposite of the expected value, so the row passes only if storing
        // really writes it.
        host().ZeroInfo = !zeroInfo;
        auto d = open();
        for (int i = 0; i < 5; ++i)
            d->Text1(i)->setText(typed[i]);
        QVERIFY(d->Command1->isEnabled());
        d->Command1->click();

        QVERIFY(!d->isVisible());
        const auto& info = store().BaseInformation;
        QCOMPARE(info[Author], typed[0]);
        QCOMPARE(info[Description], typed[1]);
        QCOMPARE(info[Compositor], typed[2]);
        QCOMPARE(info[Year], typed[3]);
        QCOMPARE(info[Site], typed[4]);
        QCOMPARE(info[Version], u"0.05.1"_s); // shown, never written
        QCOMPARE(host().ZeroInfo, zeroInfo);
        QVERIFY(host().EditBase);
        // Compares the whole log, so an extra, missing or reordered call fails.
        QCOMPARE(host().calls, (QStringList{u"BaseInfo"_s, u"TestSave"_s}));
    }

    void typingAndUndoingStillCountsAsAChange()
    {
        putInformation();
        auto d = open();
        d->activateWindow();
        d->Text1(3)->setFocus();
        // Moves the cursor to the end and drops any selection, since gaining focus selects the
        // whole text. The year then goes 1999, 19999, 1999; with the text still selected, the 9
        // would replace it and Backspace would leave the box empty.
        d->Text1(3)->end(false);
        typeText(d->Text1(3), u"9"_s);
        QTest::keyClick(d->Text1(3), Qt::Key_Backspace);
        QCOMPARE(d->Text1(3)->text(), u"1999"_s);
        QVERIFY(d->Command1->isEnabled());
        // Enter presses the default button.
        QTest::keyClick(d->Text1(3), Qt::Key_Return);
        QVERIFY(!d->isVisible());
        QVERIFY(host().EditBase);
    }

    // A text longer than a line box takes by default comes back whole, and the
    // box shows its beginning.
    void longTextsSurviveStoring()
    {
        putInformation();
        // 8 + 40000 = 40008 characters, above the 32767 that QLineEdit accepts by default.
        const QString description = u"Начало. "_s + QString(40000, u'я');
        store().BaseInformation[Description] = description;
        auto d = open();
        QCOMPARE(d->Text1(1)->text(), description);
        QCOMPARE(d->Text1(1)->cursorPosition(), 0);
        // Edits a different box, so the long description is written back from a box nobody
        // touched.
        d->Text1(0)->setText(u"другой"_s);
        d->Command1->click();
        QCOMPARE(store().BaseInformation[Description], description);
        QCOMPARE(store().BaseInformation[Author], u"другой"_s);
    }

    // Enter presses the button that has the focus; elsewhere the default one.
    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<bool>("onCancel");
        QTest::newRow("in a box: stores") << false;
        QTest::newRow("on Отмена: leaves") << true;
    }
    void enterPressesTheFocusedButton()
    {
        QFETCH(bool, onCancel);
        putInformation();
        auto d = open();
        d->activateWindow();
        // Focus changes take effect only in an active window, and the rest of the test depends on
        // them.
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        d->Text1(0)->setFocus(Qt::TabFocusReason);
        typeText(d->Text1(0), u"ё"_s);
        QWidget* target = d->Text1(0);
        if (onCancel) {
            d->Command2->setFocus(Qt::TabFocusReason);
            target = d->Command2;
        }
        QTest::keyClick(target, Qt::Key_Return);
        QVERIFY(!d->isVisible());
        // Storing gives ё alone, not Авторё, because focus had selected the old text and typing
        // replaced it.
        QCOMPARE(store().BaseInformation[Author], onCancel ? u"Автор"_s : u"ё"_s);
        QCOMPARE(host().EditBase, !onCancel);
    }

    void focusSelectsTheWholeText()
    {
        putInformation();
        auto d = open();
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        QTest::mouseClick(d->Text1(1), Qt::LeftButton, {}, QPoint(4, 4));
        // Retries for a while, so a selection made just after the click is accepted as well.
        QTRY_COMPARE(d->Text1(1)->selectedText(), u"Описание"_s);
        QTest::keyClick(d->Text1(1), Qt::Key_Tab);
        QTRY_COMPARE(d->Text1(2)->selectedText(), u"Наборщик"_s);
    }

    void cancelChangesNothing_data()
    {
        QTest::addColumn<bool>("titleBar");
        QTest::newRow("Отмена") << false;
        QTest::newRow("the window manager's close") << true;
    }

    void cancelChangesNothing()
    {
        QFETCH(bool, titleBar);
        putInformation();
        // A copy, so later writes to the store cannot alter what it is compared with.
        const auto before = store().BaseInformation;
        auto d = open();
        d->Text1(0)->setText(u"другой"_s);
        d->Text1(4)->clear();
        // Esc is no way out: a stray key drops nothing typed.
        QTest::keyClick(d.get(), Qt::Key_Escape);
        QVERIFY(d->isVisible());
        if (titleBar) {
            // The native window exists because open() has shown the dialog; closing it takes the
            // window system's path instead of a button's.
            QVERIFY(d->windowHandle());
            d->windowHandle()->close();
        } else {
            d->Command2->click();
        }
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QVERIFY(store().BaseInformation == before);
        // Still false as putInformation() left it, and the empty log below shows that leaving
        // notified the host of nothing.
        QVERIFY(!host().ZeroInfo);
        QVERIFY(!host().EditBase);
        QVERIFY(host().calls.isEmpty());
    }
};

// The moc output is included after this because a Q_OBJECT class defined in a source file needs
// its meta-object code in the same translation unit.
QBE_UI_TEST_MAIN(TestForm4)
#include "tst_form4.moc"
