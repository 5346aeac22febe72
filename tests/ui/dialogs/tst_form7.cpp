// The settings dialog: loading, the coupled boxes and their cascades, the
// interval rule, the defaults, saving and leaving without saving.

#include "UiTestSupport.h"
#include "ui/main/RecentMenu.h"

#include "settings/SettingsKeys.h"
#include "ui/dialogs/Form7.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <memory>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::ui;
using namespace qb::test;

namespace {

// The boxes in the order of their keys: SavePosition, SavePath, Centered,
// LoadLastFile, FileList, (Очистить), AlwaysSave, TimeSave.
std::array<QCheckBox*, 8> boxes(const Form7& d)
{
    // This order is a contract: states() prints it, so each eight-character string in the tables
    // has to follow it. Position 4 is Check3(0) and position 5 is Check3(1), the box that has no
    // key of its own and so drops out of the seven-character stored strings.
    return {d.Check1(0), d.Check1(1), d.Check2(0), d.Check2(1),
            d.Check3(0), d.Check3(1), d.Check4(0), d.Check4(1)};
}

// "1" for a checked box, "0" for an unchecked one, in the order above.
QString states(const Form7& d)
{
    // The result has eight characters, one for each box. The defaults read "01101001": folder,
    // centre, list and timed saving on, the rest off.
    QString out;
    for (QCheckBox* box : boxes(d))
        out += box->isChecked() ? u'1' : u'0';
    return out;
}

// The seven "Options" flags in the order of boxes() without "Очистить".
const keys::Key flagKeys[7] = {keys::SavePosition, keys::SavePath, keys::Centered,
                               keys::LoadLastFile, keys::FileList, keys::AlwaysSave,
                               keys::TimeSave};

// Stores the seven flags given as "0"/"1" characters; "-" leaves a key missing.
void storeFlags(TempSettings& s, const QString& flags)
{
    // The string must hold at least seven characters, because flags[i] is read without a length
    // check. "0110101" stores SavePath, Centered, FileList and TimeSave as 1 and the other three
    // as 0.
    for (int i = 0; i < 7; ++i) {
        // A missing key is not the same as a stored 0: the dialog falls back to that flag's
        // default. "-------" therefore opens as "01101001" and not with all boxes off.
        if (flags[i] != u'-')
            s.set(flagKeys[i], QString(flags[i]));
    }
}

// A user's click on the box's indicator (the middle of "Каждые ХХХ минут" is
// the interval box).
void clickBox(QCheckBox* box)
{
    // The style decides where the indicator is drawn, so its rectangle is asked for and not
    // computed. initFrom() gives the style the box's own rectangle and state, which keeps the
    // result in box coordinates, as mouseClick() expects.
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    // A click at the default position, the middle of the widget, would land on the line edit that
    // is a child of Check4(1) and leave the box as it was.
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

// Replaces the interval text as the user would: select all, then type (an
// empty text deletes the selection).
void typeInterval(QLineEdit* edit, const QString& text)
{
    // With the whole text selected, the first key replaces it. The dialog's rule runs between the
    // keys: "75" passes through "7", which is allowed, before "75" is turned into "60".
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        typeText(edit, text);
}

// Steps separated by blanks: an object name clicks that box or button,
// "Text1=..." types the interval.
void perform(Form7& d, const QString& steps)
{
    // Splitting at blanks means that an interval text cannot contain one. The steps run from left
    // to right, and each sees the state left by the one before it.
    for (const QString& step : steps.split(u' ', Qt::SkipEmptyParts)) {
        if (step.startsWith(u"Text1="_s)) {
            // "Text1=" is six characters long, so mid(6) is what follows the equals sign. For a
            // bare "Text1=" that is empty, and typeInterval() then deletes the text.
            typeInterval(d.Text1, step.mid(6));
        } else if (auto* box = d.findChild<QCheckBox*>(step)) {
            // Check boxes go through clickBox() so that the click hits the indicator. Push buttons
            // react anywhere on their surface, so a click in the middle is enough for them.
            clickBox(box);
        } else if (auto* button = d.findChild<QPushButton*>(step)) {
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            // QFAIL returns from this helper only. The test is marked as failed and the remaining
            // steps are dropped, but the calling test function still goes on to its own checks.
            QFAIL(qPrintable(u"no control "_s + step));
        }
    }
}

// A key of "Options" by its name.
keys::Key optionsKey(const QString& name)
{
    // Only the seven flags are looked up by name. Whatever else comes in is taken for the
    // interval, so the rows of loading_data() have to spell the flag names exactly.
    for (const keys::Key& key : flagKeys) {
        if (name == QString::fromUtf16(key.name))
            return key;
    }
    return keys::Interval;
}

// The tooltip of the timed box for the default interval of 10. Several tables share it, so a
// change of the default or of the wording is made here once.
const QString tip10 = u"Сохранять файл раз в 10 минут"_s;

} // namespace

// Each test and each data row gets a host with settings of its own, since QtTest calls init() and
// cleanup() around every row. The usual course is: fill the settings, take storeBytes(), open()
// the dialog, act on it as a user, then compare the boxes, the store and the calls made on the
// host.
class TestForm7 : public QObject, FixtureFolder
{
    Q_OBJECT

    std::unique_ptr<FakeHost> m_host;
    // Valid only between init() and cleanup(). The dialog keeps working with the host, so a test
    // holds it in a local variable, which is destroyed before cleanup() resets m_host.
    FakeHost& host() { return *m_host; }
    TempSettings& settings() { return m_host->tempSettings(); }

    // Shows the dialog without running a modal loop, so the test goes on at once and can send
    // events itself. The settings a test wants loaded must be stored before this call.
    std::unique_ptr<Form7> open()
    {
        auto d = std::make_unique<Form7>(host());
        d->show();
        return d;
    }

    // The raw contents of the settings file. Comparing bytes before and after notices a write to
    // any key, also to one that the test does not name.
    QByteArray storeBytes() const { return readFileBytes(m_host->tempSettings().iniPath()); }

private slots:
    // A new host for every row keeps what one row stored from reaching the next.
    void init() { m_host = std::make_unique<FakeHost>(); }
    void cleanup() { m_host.reset(); }

    // Every control speaks a name of its own.
    void everyControlIsNamed()
    {
        const auto d = open();
        const QStringList faults = unnamedControls(d.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
    }

    void window()
    {
        // The owner has to be up before the dialog opens, because dialogFrameFaults() compares the
        // dialog with it further down.
        QVERIFY(showOwner(host(), Qt::green));
        const auto d = open();
        // Positions and sizes are read below, and the layout has settled them only once the window
        // is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        QCOMPARE(d->windowTitle(), u"Настройки"_s);
        const QString faults = dialogFrameFaults(*d, host().owner);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));

        // Frames two by two, buttons below them from left to right.
        auto at = [&](QWidget* w) { return w->mapTo(d.get(), QPoint(0, 0)); };
        // The frames and buttons may sit in different parents, so their positions are compared
        // after mapping them to the dialog. Frame1(0) and Frame1(1) form the upper row, Frame1(2)
        // and Frame1(3) the lower one.
        QVERIFY(at(d->Frame1(0)).x() < at(d->Frame1(1)).x());
        QVERIFY(at(d->Frame1(0)).y() < at(d->Frame1(2)).y());
        QVERIFY(at(d->Frame1(2)).x() < at(d->Frame1(3)).x());
        // The lower edge of the last frame, its top plus its height, may touch the top of the
        // button row but not reach into it.
        QVERIFY(at(d->Frame1(3)).y() + d->Frame1(3)->height() <= at(d->Command2).y());
        QVERIFY(at(d->Command2).x() < at(d->Command1).x());
        QVERIFY(at(d->Command1).x() < at(d->Command3).x());
        // The tests that press Enter rely on this: a dialog passes Enter to its default button,
        // and to no other one.
        QVERIFY(d->Command2->isDefault());
    }

    void controls_data()
    {
        // Each row gives the object name, the visible caption, the tooltip and the name spoken by
        // a screen reader. Check3_0 has no row here because its caption changes with its state;
        // the tables of cascades() and loading() cover that caption.
        addControlColumns();
        controlRow(u"Frame1_0"_s, u"При запуске"_s, QString(), u"При запуске"_s);
        controlRow(u"Frame1_1"_s, u"При выходе"_s, QString(), u"При выходе"_s);
        controlRow(u"Frame1_2"_s, u"Список фалов"_s, QString(), u"Список фалов"_s);
        controlRow(u"Frame1_3"_s, u"Автосохранение"_s, QString(), u"Автосохранение"_s);
        controlRow(u"Check2_0"_s, u"Расположить по центру"_s,
                   u"При запуске распологать по центру экрана"_s, u"Расположить по центру"_s);
        controlRow(u"Check2_1"_s, u"Загрузить последний файл"_s,
                   u"При запуске загрузить последний просмотренный файл"_s,
                   u"Загрузить последний файл"_s);
        controlRow(u"Check1_0"_s, u"Запомнить позицию"_s,
                   u"При выходе запоминать позицию на экране"_s, u"Запомнить позицию"_s);
        controlRow(u"Check1_1"_s, u"Запомнить папку"_s, u"Запоминать текущую папку при выходе"_s,
                   u"Запомнить папку"_s);
        controlRow(u"Check3_1"_s, u"Очистить"_s,
                   u"При нажатии кнопки сохранить очистить список просмотренных файлов"_s,
                   u"Очистить"_s);
        controlRow(u"Check4_0"_s, u"Всегда"_s, u"Сохранять файл после каждого изменения"_s,
                   u"Всегда"_s);
        // This tooltip depends on the interval. The store is empty in this test, so it is the one
        // for 10 minutes.
        controlRow(u"Check4_1"_s, u"Каждые ХХХ минут"_s, tip10,
                   u"Сохранять через заданное число минут"_s);
        // For the line edit the caption is its text, here the default interval.
        controlRow(u"Text1"_s, u"10"_s, u"Интервал в минутах"_s,
                   u"Интервал автосохранения в минутах"_s);
        controlRow(u"Command2"_s, u"Сохранить"_s, u"Сохранить настройки"_s, u"Сохранить"_s);
        controlRow(u"Command1"_s, u"Настройки по умолчанию"_s,
                   u"Сбросить все настройки по умолчанию"_s, u"Настройки по умолчанию"_s);
        controlRow(u"Command3"_s, u"Отмена"_s, u"Выход без сохранения"_s, u"Отмена"_s);
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, tip);
        const auto d = open();
        // The lookup goes by object name, the same names that perform() uses in its steps. A
        // renamed control is caught by the check on the next line before the pointer is used.
        QWidget* w = d->findChild<QWidget*>(name);
        QVERIFY(w);
        QCOMPARE(shownCaption(w), caption);
        QCOMPARE(w->toolTip(), tip);
        QTEST(spokenName(w), "spoken");
    }

    // The interval box covers the placeholder and only it, so the row reads
    // "Каждые", the number, "минут".
    void intervalOverPlaceholder()
    {
        // The caption of the box keeps "ХХХ" as a gap, and the line edit is laid over it. The test
        // works out from the style and the font where the gap lies and expects the edit exactly
        // there.
        const auto d = open();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        QCheckBox* box = d->Check4(1);
        // Being a child of the box, the edit has its geometry in box coordinates, so it can be
        // compared with the style's rectangles without mapping.
        QCOMPARE(d->Text1->parentWidget(), box);
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect contents =
            box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        const QFontMetrics metrics(box->font());
        // The blank after "Каждые" belongs to the measured text. Without it the edit would be
        // expected one blank too far to the left.
        const int start = contents.left() + metrics.horizontalAdvance(u"Каждые "_s);
        const QRect edit = d->Text1->geometry();
        QCOMPARE(edit.left(), start);
        QCOMPARE(edit.width(), metrics.horizontalAdvance(u"ХХХ"_s));
        QVERIFY(box->rect().contains(edit));
        QVERIFY(d->Text1->isVisible());
        QVERIFY(!d->Text1->hasFrame());
        QCOMPARE(d->Text1->alignment(), Qt::AlignCenter);
        // Without a frame and with its base in the button colour, the edit blends into the row
        // instead of standing out as a field.
        QCOMPARE(d->Text1->palette().color(QPalette::Base),
                 d->Text1->palette().color(QPalette::Button));
    }

    // One table for every reaction and its cascade: the stored flags the
    // dialog opens with, what the user does, and then every box ("1" checked)
    // in key order (SavePosition, SavePath, Centered, LoadLastFile, FileList,
    // Очистить, AlwaysSave, TimeSave), the list box's caption, the timed
    // box's tooltip, the interval and whether it and "Сохранить" are enabled.
    void cascades_data()
    {
        // The actions use the step notation of perform(). An empty string does nothing, and the
        // row then shows the state straight after loading.
        QTest::addColumn<QString>("stored"); // seven flags, "-" missing
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QString>("boxes");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<bool>("intervalEnabled");
        QTest::addColumn<bool>("saveEnabled");

        const QString on = u"Включен"_s;
        const QString off = u"Выключен"_s;
        const QString tip1 = u"Сохранять файл раз в минуту"_s;
        const QString tip60 = u"Сохранять файл раз в 60 минут"_s;
        // QTestData cannot be copied, and a lambda with a deduced return type would return it by
        // value. std::ref carries the reference out, and the first << converts it back.
        auto row = [](const char* name) { return std::ref(QTest::newRow(name)); };

        // Opening alone leaves "Сохранить" disabled; the other rows of this table end with it
        // enabled, since each of them acts on a control.
        row("empty store, nothing done")
            << u"-------"_s << u""_s << u"01101001"_s << on << tip10 << u"10"_s << true << false;
        // Position and centre exclude each other, but only when one is checked. The two "leaves"
        // rows below show that unchecking one does not check the other, so both may be off.
        row("position checked unchecks centre") << u"0110101"_s << u"Check1_0"_s << u"11001001"_s
                                                << on << tip10 << u"10"_s << true << true;
        row("centre checked unchecks position") << u"1100101"_s << u"Check2_0"_s << u"01101001"_s
                                                << on << tip10 << u"10"_s << true << true;
        row("position unchecked leaves centre") << u"1100101"_s << u"Check1_0"_s << u"01001001"_s
                                                << on << tip10 << u"10"_s << true << true;
        row("centre unchecked leaves position") << u"0110101"_s << u"Check2_0"_s << u"01001001"_s
                                                << on << tip10 << u"10"_s << true << true;
        row("folder has no partner") << u"0110101"_s << u"Check1_1"_s << u"00101001"_s << on
                                     << tip10 << u"10"_s << true << true;
        // From "0111101" the dialog opens as "01111001". The click clears position 4, and the
        // cascade clears position 3 (last file) and sets position 5 (clear), which gives
        // "01100101".
        row("list off: clear checked, last file unchecked")
            << u"0111101"_s << u"Check3_0"_s << u"01100101"_s << off << tip10 << u"10"_s << true
            << true;
        // While the list is off, a click on "Очистить" has no effect: the result is the same as
        // after the first step alone.
        row("clear cannot be unchecked while the list is off")
            << u"0110101"_s << u"Check3_0 Check3_1"_s << u"01100101"_s << off << tip10 << u"10"_s
            << true << true;
        // Switching the list on does not undo the cascade. The check mark set by the first click
        // stays, and saving would still empty the list, as a row of saveWritesEveryBox_data()
        // shows.
        row("list on again keeps clear") << u"0110101"_s << u"Check3_0 Check3_0"_s << u"01101101"_s
                                         << on << tip10 << u"10"_s << true << true;
        row("clear toggles while the list is on")
            << u"0110101"_s << u"Check3_1 Check3_1"_s << u"01101001"_s << on << tip10 << u"10"_s
            << true << true;
        // Here the list was already off in the store, so no click has checked "Очистить" and it
        // stays unchecked. In the next row a click switched the list off first, and the mark that
        // this click set remains.
        row("last file while the list is off switches it on")
            << u"0110001"_s << u"Check2_1"_s << u"01111001"_s << on << tip10 << u"10"_s << true
            << true;
        row("last file after switching the list off keeps clear")
            << u"0110101"_s << u"Check3_0 Check2_1"_s << u"01111101"_s << on << tip10 << u"10"_s
            << true << true;
        row("last file unchecked leaves the list") << u"0111101"_s << u"Check2_1"_s << u"01101001"_s
                                                   << on << tip10 << u"10"_s << true << true;
        // The interval can be edited only while timed saving is on. Its text and the tooltip stay
        // as they are when it is disabled.
        row("always unchecks timed, interval disabled")
            << u"0110101"_s << u"Check4_0"_s << u"01101010"_s << on << tip10 << u"10"_s << false
            << true;
        row("timed unchecks always, interval enabled")
            << u"0110110"_s << u"Check4_1"_s << u"01101001"_s << on << tip10 << u"10"_s << true
            << true;
        // The autosave boxes exclude each other but neither is required: unchecking the timed one
        // leaves both off.
        row("both autosaves off") << u"0110101"_s << u"Check4_1"_s << u"01101000"_s << on << tip10
                                  << u"10"_s << false << true;
        // The allowed range is 1 to 60. An empty text and 0 go up to 1, and 75 comes down to 60.
        row("interval deleted gives 1")
            << u"0110101"_s << u"Text1="_s << u"01101001"_s << on << tip1 << u"1"_s << true << true;
        row("interval 75 gives 60") << u"0110101"_s << u"Text1=75"_s << u"01101001"_s << on << tip60
                                    << u"60"_s << true << true;
        row("interval 0 gives 1") << u"0110101"_s << u"Text1=0"_s << u"01101001"_s << on << tip1
                                  << u"1"_s << true << true;
        // The edit takes two characters, so the "5" is refused and "34" stays. The tooltip then
        // needs the ending for 34 and not the one for 345.
        row("interval typed past two characters")
            << u"0110101"_s << u"Text1=345"_s << u"01101001"_s << on
            << u"Сохранять файл раз в 34 минуты"_s << u"34"_s << true << true;
        row("interval 21") << u"0110101"_s << u"Text1=21"_s << u"01101001"_s << on
                           << u"Сохранять файл раз в 21 минуту"_s << u"21"_s << true << true;
        // Only the number at the start counts: 5 is within the range, so the text keeps its "x"
        // while the tooltip speaks of 5 minutes.
        row("interval 5x stays as typed")
            << u"0110101"_s << u"Text1=5x"_s << u"01101001"_s << on
            << u"Сохранять файл раз в 5 минут"_s << u"5x"_s << true << true;
        // The stored flags are the opposite of each default. Loading resolves last file against
        // the switched-off list, so the dialog opens as "10000110"; the button then has to turn
        // all the boxes that differ, "Очистить" included.
        row("defaults from every box off") << u"1001010"_s << u"Command1"_s << u"01101001"_s << on
                                           << tip10 << u"10"_s << true << true;
        row("defaults after the list was switched off")
            << u"0110101"_s << u"Check3_0 Check4_0 Command1"_s << u"01101001"_s << on << tip10
            << u"10"_s << true << true;
        // Pressing the defaults button counts as a change even when no box moves, so "Сохранить"
        // becomes enabled.
        row("defaults when all is default still allow saving")
            << u"0110101"_s << u"Command1"_s << u"01101001"_s << on << tip10 << u"10"_s << true
            << true;
        row("defaults put the interval back")
            << u"0110101"_s << u"Text1=3 Command1"_s << u"01101001"_s << on << tip10 << u"10"_s
            << true << true;
    }
    void cascades()
    {
        // The order matters: the flags go in first, then the bytes are taken, then the dialog
        // opens. The last comparison thus sees only what the dialog itself wrote, not the
        // preparation.
        QFETCH(QString, stored);
        QFETCH(QString, actions);
        storeFlags(settings(), stored);
        const QByteArray before = storeBytes();

        const auto d = open();
        perform(*d, actions);

        QTEST(states(*d), "boxes");
        QTEST(d->Check3(0)->text(), "caption");
        QTEST(d->Check4(1)->toolTip(), "tip");
        QTEST(d->Text1->text(), "interval");
        QTEST(d->Text1->isEnabled(), "intervalEnabled");
        QTEST(d->Command2->isEnabled(), "saveEnabled");
        // The placeholder stays in the caption whatever the interval is, since the edit covering
        // it shows the number.
        QCOMPARE(d->Check4(1)->text(), u"Каждые ХХХ минут"_s);
        // Nothing reaches the store before "Сохранить".
        QCOMPARE(storeBytes(), before);
    }

    void intervalTip_data()
    {
        // The column is a double because a stored interval may carry a fraction, even though
        // typing whole minutes is the usual case.
        QTest::addColumn<double>("n");
        QTest::addColumn<QString>("tip");
        const QString prefix = u"Сохранять файл раз в "_s;
        QTest::newRow("1") << 1.0 << u"Сохранять файл раз в минуту"_s;
        // The ending follows the Russian plural rules. The values are the ends of each range: 2 to
        // 4 and 22 to 24 take "минуты", and so on for each ten.
        for (int n : {2, 4, 22, 24, 32, 34, 42, 44, 52, 54})
            QTest::addRow("%d", n) << double(n) << prefix + QString::number(n) + u" минуты"_s;
        // 11 to 14 take "минут" although they end in 1 to 4, so a rule looking at the last digit
        // alone would get them wrong.
        for (int n : {5, 11, 12, 13, 14, 20, 25, 30, 35, 40, 45, 50, 55, 60})
            QTest::addRow("%d", n) << double(n) << prefix + QString::number(n) + u" минут"_s;
        // These take the singular like 1, but keep the number; only 1 itself drops it.
        for (int n : {21, 31, 41, 51})
            QTest::addRow("%d", n) << double(n) << prefix + QString::number(n) + u" минуту"_s;
        // Fractions, only from a stored text: inside a range they take its ending.
        QTest::newRow("2.5") << 2.5 << prefix + u"2.5 минуты"_s;
        // 20.5 lies after the range that ends at 20 and before 21, so no ending fits and the
        // tooltip is empty. The same holds between 21 and 22 and between 54 and 55.
        QTest::newRow("20.5 between ranges") << 20.5 << QString();
        QTest::newRow("21.5 between ranges") << 21.5 << QString();
        QTest::newRow("54.5 between ranges") << 54.5 << QString();
    }
    void intervalTip()
    {
        QFETCH(double, n);
        // A static function, so neither a dialog nor the host is needed to check the wording.
        QTEST(Form7::intervalTip(n), "tip");
    }

    // What the store holds, also what the dialog never writes, opens as the
    // loading order resolves it; nothing is saved until the user changes
    // something, and Enter does nothing until then.
    void loading_data()
    {
        QTest::addColumn<QStringList>("stored"); // key=value of "Options"
        QTest::addColumn<QString>("boxes");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<bool>("intervalEnabled");

        const QString on = u"Включен"_s;
        const QString off = u"Выключен"_s;
        // Compare this with the cascade: a click that switches the list off checks "Очистить", but
        // a list stored as off does not, so merely opening the dialog does not prepare a clearing.
        QTest::newRow("list off as stored: clear stays unchecked")
            << QStringList{u"FileList=0"_s} << u"01100001"_s << off << u"10"_s << tip10 << true;
        // Where two stored flags exclude each other, the outcome is fixed: centre wins over
        // position, the switched-off list over last file, and timed saving over saving always.
        QTest::newRow("centre beats position") << QStringList{u"Centered=1"_s, u"SavePosition=1"_s}
                                               << u"01101001"_s << on << u"10"_s << tip10 << true;
        QTest::newRow("list off beats last file and checks clear")
            << QStringList{u"FileList=0"_s, u"LoadLastFile=1"_s} << u"01100101"_s << off << u"10"_s
            << tip10 << true;
        QTest::newRow("timed beats always") << QStringList{u"AlwaysSave=1"_s, u"TimeSave=1"_s}
                                            << u"01101001"_s << on << u"10"_s << tip10 << true;
        QTest::newRow("always alone") << QStringList{u"AlwaysSave=1"_s, u"TimeSave=0"_s}
                                      << u"01101010"_s << on << u"10"_s << tip10 << false;
        // A stored interval goes through the same limits as a typed one: empty, 0 and text without
        // a number give 1, and 100 gives 60.
        QTest::newRow("interval empty") << QStringList{u"Interval="_s} << u"01101001"_s << on
                                        << u"1"_s << u"Сохранять файл раз в минуту"_s << true;
        QTest::newRow("interval 0") << QStringList{u"Interval=0"_s} << u"01101001"_s << on << u"1"_s
                                    << u"Сохранять файл раз в минуту"_s << true;
        QTest::newRow("interval 100") << QStringList{u"Interval=100"_s} << u"01101001"_s << on
                                      << u"60"_s << u"Сохранять файл раз в 60 минут"_s << true;
        QTest::newRow("interval 5x") << QStringList{u"Interval=5x"_s} << u"01101001"_s << on
                                     << u"5x"_s << u"Сохранять файл раз в 5 минут"_s << true;
        QTest::newRow("interval abc") << QStringList{u"Interval=abc"_s} << u"01101001"_s << on
                                      << u"1"_s << u"Сохранять файл раз в минуту"_s << true;
        // The box's own initial text would be no change at all.
        QTest::newRow("interval Text") << QStringList{u"Interval=Text"_s} << u"01101001"_s << on
                                       << u"1"_s << u"Сохранять файл раз в минуту"_s << true;
        QTest::newRow("interval 20.5 keeps no tooltip")
            << QStringList{u"Interval=20.5"_s} << u"01101001"_s << on << u"20.5"_s << QString()
            << true;
        QTest::newRow("interval 5.5 stored, longer than typing allows")
            << QStringList{u"Interval=5.5"_s} << u"01101001"_s << on << u"5.5"_s
            << u"Сохранять файл раз в 5.5 минут"_s << true;
        // Flags read as the flag readers read them: on only for exactly 1.
        QTest::newRow("flags 2 and -1 are off")
            << QStringList{u"SavePath=2"_s, u"Centered=-1"_s, u"TimeSave=2"_s} << u"00001000"_s
            << on << u"10"_s << tip10 << false;
        QTest::newRow("flags 1.0 and ' 1' are on")
            << QStringList{u"SavePosition=1.0"_s, u"Centered=0"_s, u"LoadLastFile= 1"_s}
            << u"11011001"_s << on << u"10"_s << tip10 << true;
        // TimeSave is present but empty, and that means off. Only a key that is missing altogether
        // takes the default.
        QTest::newRow("flags that are no number are off")
            << QStringList{u"SavePath=abc"_s, u"FileList=yes"_s, u"TimeSave="_s} << u"00100000"_s
            << off << u"10"_s << tip10 << false;
    }
    void loading()
    {
        QFETCH(QStringList, stored);
        for (const QString& entry : stored) {
            // Splitting at the first "=" only: section(1) returns all that follows, and
            // "Interval=" gives an empty value, which is still stored.
            const QString name = entry.section(u'=', 0, 0);
            const QString value = entry.section(u'=', 1);
            settings().set(optionsKey(name), value);
        }
        const QByteArray before = storeBytes();

        const auto d = open();
        QTEST(states(*d), "boxes");
        QTEST(d->Check3(0)->text(), "caption");
        QTEST(d->Text1->text(), "interval");
        QTEST(d->Check4(1)->toolTip(), "tip");
        QTEST(d->Text1->isEnabled(), "intervalEnabled");
        // Loading may correct the values, as with 100 shown as 60, but that does not count as a
        // change by the user.
        QVERIFY(!d->Command2->isEnabled());

        // A check box does not handle Return and passes it on to the dialog, whose default button
        // is still disabled. The dialog must therefore stay open and the store unchanged.
        QTest::keyClick(d->Check2(0), Qt::Key_Return);
        QVERIFY(d->isVisible());
        QCOMPARE(storeBytes(), before);
    }

    void saveWritesEveryBox_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("actions");
        // The values stand in the order of the array in saveWritesEveryBox(), with the interval in
        // sixth place, between FileList and AlwaysSave.
        QTest::addColumn<QStringList>("written"); // the eight "Options" values
        QTest::addColumn<bool>("cleared");

        QTest::newRow("defaults from an empty store")
            << u"-------"_s << u"Command1"_s
            << QStringList{u"0"_s, u"1"_s, u"1"_s, u"0"_s, u"1"_s, u"10"_s, u"0"_s, u"1"_s}
            << false;
        // Saving always disables the interval, so timed saving has to be checked again before "5x"
        // can be typed. Checking the position unchecks the centre, hence 1, 1, 0 at the start.
        QTest::newRow("position, always, interval as typed")
            << u"0110101"_s << u"Check1_0 Check4_0 Check4_1 Text1=5x"_s
            << QStringList{u"1"_s, u"1"_s, u"0"_s, u"0"_s, u"1"_s, u"5x"_s, u"0"_s, u"1"_s}
            << false;
        QTest::newRow("list off clears the list")
            << u"0111101"_s << u"Check3_0"_s
            << QStringList{u"0"_s, u"1"_s, u"1"_s, u"0"_s, u"0"_s, u"10"_s, u"0"_s, u"1"_s} << true;
        QTest::newRow("clear with the list on")
            << u"0110101"_s << u"Check3_1 Check4_1"_s
            << QStringList{u"0"_s, u"1"_s, u"1"_s, u"0"_s, u"1"_s, u"10"_s, u"0"_s, u"0"_s} << true;
        // The list itself is saved as on again, yet its entries are emptied, because "Очистить"
        // kept its mark from the first click.
        QTest::newRow("list back on still clears")
            << u"0110101"_s << u"Check3_0 Check3_0"_s
            << QStringList{u"0"_s, u"1"_s, u"1"_s, u"0"_s, u"1"_s, u"10"_s, u"0"_s, u"1"_s} << true;
    }
    void saveWritesEveryBox()
    {
        QFETCH(QString, stored);
        QFETCH(QString, actions);
        QFETCH(QStringList, written);
        QFETCH(bool, cleared);
        storeFlags(settings(), stored);
        // Two entries are stored so that clearing makes a visible difference and keeping them can
        // be checked entry by entry.
        const QStringList files{path(u"a.qb0"_s), path(u"b.qb1"_s)};
        settings().setFileList(files);

        const auto d = open();
        perform(*d, actions);
        // Enter works only through an enabled default button. Checking this first tells a button
        // left disabled apart from a save that went wrong.
        QVERIFY(d->Command2->isEnabled());
        // Enter means "Сохранить" once it is enabled.
        QTest::keyClick(d->Check2(0), Qt::Key_Return);
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Accepted));

        const keys::Key order[8] = {keys::SavePosition, keys::SavePath, keys::Centered,
                                    keys::LoadLastFile, keys::FileList, keys::Interval,
                                    keys::AlwaysSave,   keys::TimeSave};
        QStringList got;
        for (const keys::Key& key : order)
            got << settings().get(key);
        QCOMPARE(got, written);
        // The store returns five places whatever was put in, so the expected list is filled up
        // with empty strings: two names and three blanks when kept, five blanks when cleared.
        QStringList expectedFiles = cleared ? QStringList() : files;
        while (expectedFiles.size() < 5)
            expectedFiles << QString();
        QCOMPARE(settings().fileList(), expectedFiles);
        // The host is told to hide the recent entries only when the list was cleared. An ordinary
        // save makes no call on it.
        QCOMPARE(host().calls, cleared ? QStringList{u"hideRecentFiles"_s} : QStringList());
    }

    void saveKeepsStoredIntervalUntilSaved()
    {
        // Both values are ones the dialog does not show as stored: 100 is displayed as 60, and 2
        // reads as off.
        settings().set(keys::Interval, u"100"_s);
        settings().set(keys::SavePath, u"2"_s);
        const auto d = open();
        QCOMPARE(d->Text1->text(), u"60"_s);
        QCOMPARE(settings().get(keys::Interval), u"100"_s);
        // Two clicks bring the box back to where it was but still enable "Сохранить". Saving then
        // writes what the dialog shows, which replaces the untouched 100 with 60 and the 2 with 0.
        perform(*d, u"Check1_1 Check1_1"_s);
        QTest::mouseClick(d->Command2, Qt::LeftButton);
        QCOMPARE(settings().get(keys::Interval), u"60"_s);
        QCOMPARE(settings().get(keys::SavePath), u"0"_s);
    }

    void leavingWithoutSaving_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Отмена") << u"cancel"_s;
        QTest::newRow("close box") << u"close"_s;
    }
    void leavingWithoutSaving()
    {
        QFETCH(QString, how);
        // The first step below marks the list for clearing, so an entry must be there for a
        // wrongly applied clearing to be noticed.
        settings().setFileList({path(u"a.qb0"_s)});
        const QByteArray before = storeBytes();
        const auto d = open();
        perform(*d, u"Check3_0 Check1_0 Text1=7"_s);
        if (how == u"cancel"_s)
            QTest::mouseClick(d->Command3, Qt::LeftButton);
        else
            d->close();
        QVERIFY(!d->isVisible());
        // Cancel and the window's close box must end the same way: rejected, with the file
        // unchanged and no call on the host.
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QCOMPARE(storeBytes(), before);
        QVERIFY(host().calls.isEmpty());
    }

    void escapeDoesNothing()
    {
        const auto d = open();
        // A change comes first, so that Escape is tried while there is something to lose. By
        // default a QDialog closes on Escape, so the dialog has to suppress that.
        perform(*d, u"Check1_0"_s);
        QTest::keyClick(d->Check2(0), Qt::Key_Escape);
        QVERIFY(d->isVisible());
    }

    // A text the rule corrects is selected, so the digits typed next replace it.
    void typingAfterACorrection_data()
    {
        QTest::addColumn<QString>("typed"); // "<" is a Backspace
        QTest::addColumn<QString>("interval");
        // The Backspace empties the field and the rule puts in a selected "1". The 2 replaces it
        // and the 5 follows, giving "25"; without the selection the digits would be added to the
        // "1".
        QTest::newRow("emptied, then 25") << u"<25"_s << u"25"_s;
        QTest::newRow("emptied, then 7") << u"<7"_s << u"7"_s;
        QTest::newRow("emptied twice, then 45") << u"<<45"_s << u"45"_s;
        QTest::newRow("0, then 3") << u"03"_s << u"3"_s;
        // "7" then "5" makes 75, which becomes a selected "60"; the last 5 replaces it.
        QTest::newRow("75 gives 60, then 5") << u"755"_s << u"5"_s;
        QTest::newRow("emptied, then 75") << u"<75"_s << u"60"_s;
    }
    void typingAfterACorrection()
    {
        QFETCH(QString, typed);
        // The interval takes keys only while timed saving is on, so the test stores that itself
        // and does not lean on the default.
        settings().set(keys::TimeSave, u"1"_s);
        const auto d = open();
        QVERIFY(d->Text1->isEnabled());
        d->Text1->setFocus();
        d->Text1->selectAll();
        // The text is selected once, before the loop. Between the keys nothing is selected by the
        // test, so any later selection comes from the dialog's correction.
        for (const QChar c : typed) {
            if (c == u'<')
                QTest::keyClick(d->Text1, Qt::Key_Backspace);
            else
                typeText(d->Text1, QString(c));
        }
        QTEST(d->Text1->text(), "interval");
    }

    // From the menu, over the real main window: clearing hides the recent
    // entries at once.
    void clearFromTheMainWindow()
    {
        // This test has an environment with its own settings and does not use m_host. The file
        // list must be stored before start(), so that the window comes up with its recent entries.
        WindowEnv env;
        env.settings.setFileList({path(u"a.qb0"_s), path(u"b.qb0"_s)});
        Form1& f = env.start();
        // Checked beforehand, since entries that had been hidden from the start would make the
        // later checks pass without proof.
        QVERIFY(f.recentMenu().entry(1)->isVisible());
        QVERIFY(f.recentMenu().separator()->isVisible());
        env.dialogs.showReal(Dialog::Settings);

        QStringList failures;
        bool hiddenWhileOpen = false;
        // Set up before the action is triggered, because the dialog has to be operated while it is
        // open. The lambda writes to locals by reference; a QVERIFY inside it would leave only the
        // lambda, so the results are checked after the trigger.
        whenDialog<Form7>(this, failures, [&](Form7& d) {
            clickBox(d.Check3(1));
            QTest::mouseClick(d.Command2, Qt::LeftButton);
            // Read inside the handler, directly after the click on "Сохранить", to show that the
            // entries vanish then and not at some later refresh.
            hiddenWhileOpen = !f.recentMenu().entry(1)->isVisible();
        });
        f.mnuFileOptions->trigger();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u"; "_s)));
        QCOMPARE(env.dialogs.count(Dialog::Settings), 1);
        QVERIFY(hiddenWhileOpen);
        // The entries are counted from 1 to 5. Those without a file must be hidden as well, and
        // the separator with them.
        for (int i = 1; i <= 5; ++i)
            QVERIFY(!f.recentMenu().entry(i)->isVisible());
        QVERIFY(!f.recentMenu().separator()->isVisible());
        QCOMPARE(env.settings.fileList(), QStringList(5, QString()));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the output of moc has to be included here,
// after the class.
QBE_UI_TEST_MAIN(TestForm7)
#include "tst_form7.moc"
