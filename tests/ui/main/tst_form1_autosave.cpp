// Main window: the timed autosave and TestSave, with the settings that drive them.

#include "UiTestSupport.h"

#include "widgets/Marquee.h"

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::test;

class TestAutosave : public QObject, FixtureFolder
{
    Q_OBJECT

private slots:
    void autosaveAfterInterval_data();
    void autosaveAfterInterval();
    void autosaveAtMidnight();
    void clockStandingStill_data();
    void clockStandingStill();
    void autosaveHeldOff();
    void noAutosaveBehindQuestion_data();
    void noAutosaveBehindQuestion();
    void flagsOnlyOnForOne_data();
    void flagsOnlyOnForOne();
};

// ---------------------------------------------------------------------------
// Autosave

void TestAutosave::autosaveAfterInterval_data()
{
    QTest::addColumn<QString>("interval"); // null: not stored
    QTest::addColumn<double>("changeAt");  // seconds after start
    QTest::addColumn<double>("tickAt");
    QTest::addColumn<bool>("saves");
    const QString absent;
    QTest::newRow("default, first change after 10 min") << absent << 700.0 << 700.1 << true;
    QTest::newRow("default, before 10 min") << absent << 300.0 << 599.0 << false;
    QTest::newRow("default, at 10 min") << absent << 300.0 << 600.0 << true;
    QTest::newRow("5x is 5 min, early") << u"5x"_s << 10.0 << 299.0 << false;
    QTest::newRow("5x is 5 min") << u"5x"_s << 10.0 << 300.0 << true;
    QTest::newRow("0: every tick") << u"0"_s << 0.0 << 0.0 << true;
    QTest::newRow("empty text is 0") << u""_s << 0.5 << 0.5 << true;
    QTest::newRow("abc is 0") << u"abc"_s << 0.5 << 1.0 << true;
    QTest::newRow("leading spaces") << u" 2"_s << 1.0 << 119.0 << false;
}

void TestAutosave::autosaveAfterInterval()
{
    QFETCH(QString, interval);
    QFETCH(double, changeAt);
    QFETCH(double, tickAt);
    QFETCH(bool, saves);
    const QString base = sampleBase(u"auto.qb1"_s, 2);
    WindowEnv env;
    if (!interval.isNull())
        env.settings.set(keys::Interval, interval);
    ui::Form1& f = env.make();
    const double start = 30000;
    env.clock.now = start;
    f.startUp();
    openBase(f, base);

    env.clock.now = start + changeAt;
    QCOMPARE(countSaves(f, [&] { f.Timer1_Timer(); }), 0); // nothing to save yet
    f.EditBase = true;
    env.clock.now = start + tickAt;
    QCOMPARE(countSaves(f, [&] { f.Timer1_Timer(); }), saves ? 1 : 0);
    QCOMPARE(f.EditBase, !saves);
    if (saves)
        QCOMPARE(f.lastSaveTime(), float(start + tickAt));
    QCOMPARE(env.messages.count(), 0);

    if (interval == u"0"_s) {
        f.EditBase = true; // the clock has not moved: still saved at once
        QCOMPARE(countSaves(f, [&] { f.Timer1_Timer(); }), 1);
    }
}

void TestAutosave::autosaveAtMidnight()
{
    const QString base = sampleBase(u"midnight.qb1"_s, 2);
    WindowEnv env;
    ui::Form1& f = env.make();
    env.clock.now = 86000;
    f.startUp();
    openBase(f, base);

    // Past midnight without changes: the origin goes one interval back.
    env.clock.now = 5;
    QCOMPARE(countSaves(f, [&] { f.Timer1_Timer(); }), 0);
    QCOMPARE(f.lastSaveTime(), float(5 - 600));

    // With changes the save happens at the tick after midnight.
    ui::Form1& g = env.make();
    env.clock.now = 86000;
    g.startUp();
    openBase(g, base);
    g.EditBase = true;
    env.clock.now = 86300; // 5 minutes: not yet
    QCOMPARE(countSaves(g, [&] { g.Timer1_Timer(); }), 0);
    env.clock.now = 2;
    QCOMPARE(countSaves(g, [&] { g.Timer1_Timer(); }), 1);
    QCOMPARE(g.lastSaveTime(), 2.0f);
    QVERIFY(!g.EditBase);
}

void TestAutosave::clockStandingStill_data()
{
    QTest::addColumn<double>("now");
    // Times a float holds exactly, rounds down and rounds up.
    QTest::newRow("30000") << 30000.0;
    QTest::newRow("1000.3") << 1000.3;
    QTest::newRow("1000.7") << 1000.7;
    QTest::newRow("86399.9") << 86399.9;
}

// A tick at the very time of the origin has elapsed nothing: the origin goes one
// interval back, so changes are saved at that tick, whatever the float rounding.
void TestAutosave::clockStandingStill()
{
    QFETCH(double, now);
    const QString base = sampleBase(u"still.qb1"_s, 2);
    WindowEnv env;
    ui::Form1& f = env.make();
    env.clock.now = now;
    f.startUp();
    openBase(f, base);
    f.EditBase = true;
    QCOMPARE(countSaves(f, [&] { f.Timer1_Timer(); }), 1);
    QVERIFY(!f.EditBase);
    QCOMPARE(f.lastSaveTime(), float(now));
}

void TestAutosave::autosaveHeldOff()
{
    const QString base = sampleBase(u"held.qb1"_s, 2);
    WindowEnv env;
    ui::Form1& f = env.start();
    openBase(f, base);
    f.EditBase = true;
    env.clock.now = 5000;
    // The browse dialog and the count tool hold the autosave off while they are
    // open; a dialog that holds nothing in the fields does not.
    const auto savesWhileOpen = [&](ui::Dialog which) {
        int saves = -1;
        env.dialogs.on(which,
                       [&](ui::DialogHost&) { saves = countSaves(f, [&] { f.Timer1_Timer(); }); });
        f.openDialog(which);
        return saves;
    };
    QCOMPARE(savesWhileOpen(ui::Dialog::Browse), 0);
    QCOMPARE(savesWhileOpen(ui::Dialog::Count), 0);
    f.EditBase = true;
    QCOMPARE(savesWhileOpen(ui::Dialog::Information), 1);
    f.EditBase = true;
    QCOMPARE(countSaves(f, [&] { f.Timer1_Timer(); }), 1);

    // A manual save does not move the origin.
    const float origin = f.lastSaveTime();
    f.EditBase = true;
    env.clock.now = 5001;
    f.mnuDataBaseSave_Click();
    QCOMPARE(f.lastSaveTime(), origin);
}

void TestAutosave::noAutosaveBehindQuestion_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("close with changes") << u"close"_s;
    QTest::newRow("delete a question") << u"delete"_s;
    QTest::newRow("delete all questions") << u"delete all"_s;
}

// The timer ticks on while a question waits for its answer. An autosave then
// would make "Нет" at "Сохранить изменения ?" mean nothing, or put a failure
// box over the question.
void TestAutosave::noAutosaveBehindQuestion()
{
    QFETCH(QString, command);
    const QString base = sampleBase(u"asking.qb1"_s, 3);
    const QByteArray before = readFileBytes(base);
    WindowEnv env;
    env.settings.set(keys::Interval, u"0"_s); // every tick would autosave
    ui::Form1& f = env.start();
    openBase(f, base);
    f.EditBase = true;
    env.clock.now = 5000;

    int savesWhileAsked = -1;
    env.messages.onMessage = [&](const ui::MessageRequest& r) {
        if (r.buttons == ui::Buttons::YesNo)
            savesWhileAsked = countSaves(f, [&] { f.Timer1_Timer(); });
    };
    env.messages.answerNext(ui::Answer::No);
    if (command == u"close"_s)
        QVERIFY(f.close());
    else if (command == u"delete"_s)
        f.cmdDelQuest_Click();
    else
        f.cmdDelAllQuest_Click();
    QCOMPARE(env.messages.count(), 1);
    QCOMPARE(savesWhileAsked, 0);
    QCOMPARE(readFileBytes(base), before); // "Нет" kept the file as it was
    QVERIFY(f.EditBase);

    // Once the question is answered the autosave runs again.
    if (command != u"close"_s)
        QCOMPARE(countSaves(f, [&] { f.Timer1_Timer(); }), 1);
}

void TestAutosave::flagsOnlyOnForOne_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("on");
    QTest::newRow("1") << u"1"_s << true;
    QTest::newRow("0") << u"0"_s << false;
    QTest::newRow("-1") << u"-1"_s << false;
    QTest::newRow("2") << u"2"_s << false;
    QTest::newRow("abc") << u"abc"_s << false;
    QTest::newRow("empty") << u""_s << false;
}

// TimeSave drives the autosave, AlwaysSave TestSave; both read a flag the same way.
void TestAutosave::flagsOnlyOnForOne()
{
    QFETCH(QString, flag);
    QFETCH(bool, on);
    const QString base = sampleBase(u"flags.qb1"_s, 2);
    WindowEnv env;
    env.settings.set(keys::TimeSave, flag);
    env.settings.set(keys::AlwaysSave, flag);
    ui::Form1& f = env.start();
    openBase(f, base);

    f.EditBase = true;
    env.clock.now = 4000;
    QCOMPARE(countSaves(f, [&] { f.Timer1_Timer(); }), on ? 1 : 0);

    f.EditBase = true;
    QCOMPARE(countSaves(f, [&] { f.TestSave(); }), on ? 1 : 0);
    QCOMPARE(f.EditBase, !on);
    // Without changes TestSave never saves.
    QCOMPARE(countSaves(f, [&] { f.TestSave(); }), 0);
}

QBE_UI_TEST_MAIN(TestAutosave)
#include "tst_form1_autosave.moc"
