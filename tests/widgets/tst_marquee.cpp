/*
 * Drives a scrolling one-line text control through its public interface and its child widgets,
 * comparing the position it reports in twips with the label's position in pixels. Each test builds
 * its own Fixture, which shows the control in a window and finds its two labels and its timer by
 * object name. Motion is mostly checked by calling tick() by hand, so the sequence of positions is
 * exact; only the timer tests depend on real time. The _data functions supply the rows for the
 * tests they are named after.
 */
#include "widgets/Marquee.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Widths given to the fixture are pixels, but step, textLeft() and scrollDelta() are twips, so the
// default step of 15 moves the text one pixel a tick.
constexpr double Px = 15.0; // twips per pixel

const QString LongText = u"Вопросы из истории, географии и литературы для финала"_s;

// A shown marquee whose caption is wider than the control by `extraPx` pixels
// (negative: narrower).
struct Fixture
{
    // Owns the marquee as its parent widget, so the raw pointers below need no delete and are
    // valid only as long as the fixture.
    QWidget window;
    qb::Marquee* marquee = nullptr;
    QLabel* label1 = nullptr;
    QLabel* label2 = nullptr;
    QTimer* timer = nullptr;

    // findChild gives null when no child has the name; newControlDefaults checks all three
    // pointers, the other tests use them unchecked.
    Fixture()
    {
        marquee = new qb::Marquee(&window);
        label1 = marquee->findChild<QLabel*>(u"Label1"_s);
        label2 = marquee->findChild<QLabel*>(u"Label2"_s);
        timer = marquee->findChild<QTimer*>(u"Timer1"_s);
        window.resize(600, 100);
        window.show();
    }
    // The caption must be set before the geometry, because the control's width is worked out from
    // the width label2 takes for that caption. With a 400-pixel text, extraPx 30 makes the control
    // 370 pixels wide and -30 makes it 430.
    void setup(const QString& caption, int extraPx, qint16 step = 15)
    {
        marquee->setStep(step);
        marquee->setCaption(caption);
        marquee->setGeometry(10, 10, label2->width() - extraPx, 20);
    }
    int textWidthPx() const { return label2->width(); }
};

} // namespace

class TestMarquee : public QObject
{
    Q_OBJECT

private slots:
    void newControlDefaults();
    void textThatFitsNeverMoves_data();
    void textThatFitsNeverMoves();
    void tickSequence_data();
    void tickSequence();
    void longTextSweepsBetweenEdges();
    void stepStoresAbsoluteValue_data();
    void stepStoresAbsoluteValue();
    void newCaptionKeepsPositionAndDirection();
    void shortCaptionSnapsToLeftEdge();
    void timerRunsOnlyWhenEnabledWithInterval();
    void realTimerMovesText();
    void resizeFillsAndCentres();
    void captionIsPlainOneLineText();
    void textFollowsFont();
    void tooltipGoesToText();
    void backgroundAndBorder();
};

void TestMarquee::newControlDefaults()
{
    Fixture f;
    qb::Marquee& m = *f.marquee;
    QVERIFY(f.label1 && f.label2 && f.timer);
    QCOMPARE(m.Caption(), QString());
    QCOMPARE(m.marqueeEnabled(), false);
    QVERIFY(!f.timer->isActive());
    QCOMPARE(m.Interval(), 40);
    QCOMPARE(m.Step(), qint16(15));
    QCOMPARE(m.BackStyle(), qint16(0));
    QCOMPARE(m.BorderStyle(), qint16(1));
    QCOMPARE(m.BackColor(), m.palette().color(QPalette::Button));
    QCOMPARE(m.ForeColor(), m.palette().color(QPalette::ButtonText));
    QCOMPARE(m.textFont(), f.window.font());
    QCOMPARE(m.textLeft(), 0.0);
    QCOMPARE(m.scrollDelta(), 0);
    // marqueeEnabled() is a separate flag from QWidget::isEnabled(): the first starts false, the
    // second true.
    QVERIFY(m.isEnabled()); // QWidget's own enabled state is untouched
}

void TestMarquee::textThatFitsNeverMoves_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("extraPx");
    // The -50 is not used: for an empty caption the test sets a 50-pixel width itself.
    QTest::newRow("empty") << QString() << -50;
    QTest::newRow("narrower") << u"Автор"_s << -30;
    QTest::newRow("exactly as wide") << u"Автор"_s << 0;
}

void TestMarquee::textThatFitsNeverMoves()
{
    QFETCH(QString, caption);
    QFETCH(int, extraPx);
    Fixture f;
    if (caption.isEmpty())
        f.marquee->setGeometry(10, 10, 50, 20);
    else
        f.setup(caption, extraPx);
    for (int i = 0; i < 20; ++i) {
        f.marquee->tick();
        QCOMPARE(f.marquee->textLeft(), 0.0);
        QCOMPARE(f.label2->x(), 0);
    }
    // Still zero after twenty ticks, so no direction was ever chosen, not merely a move that was
    // undone.
    QCOMPARE(f.marquee->scrollDelta(), 0);
}

// Whether to turn is decided at the start of a tick, from where the text already is, and then a
// whole step is taken. The text may therefore pass the right-hand limit by less than one step.
void TestMarquee::tickSequence_data()
{
    QTest::addColumn<int>("extraPx");
    QTest::addColumn<int>("step");
    QTest::addColumn<QList<double>>("lefts"); // L after each tick, in twips

    // One pixel is 15 twips, so the first 45-twip step already brings the right end well into
    // view; the next tick turns and returns to 0.
    QTest::newRow("wider by less than a step") << 1 << 45 << QList<double>{-45, 0, -45, 0, -45};
    QTest::newRow("wider by exactly a step") << 1 << 15 << QList<double>{-15, 0, -15, 0};
    QTest::newRow("two steps wider") << 2 << 15 << QList<double>{-15, -30, -15, 0, -15, -30, -15};
    // The limit is -30 twips. At -20 the right end is still hidden, so the text goes on to -40,
    // and only the tick after that turns back.
    QTest::newRow("turns past the right edge")
        << 2 << 20 << QList<double>{-20, -40, -20, 0, -20, -40};
    QTest::newRow("zero step never moves") << 5 << 0 << QList<double>{0, 0, 0};
}

void TestMarquee::tickSequence()
{
    QFETCH(int, extraPx);
    QFETCH(int, step);
    QFETCH(QList<double>, lefts);
    Fixture f;
    f.setup(LongText, extraPx, static_cast<qint16>(step));
    // The expected positions hold only if the control really got the width that setup asked for.
    QCOMPARE(f.marquee->width(), f.textWidthPx() - extraPx);
    for (int i = 0; i < lefts.size(); ++i) {
        f.marquee->tick();
        QCOMPARE(f.marquee->textLeft(), lefts[i]);
        // The label sits on whole pixels while the control keeps exact twips: -20 puts it at -1
        // and -40 at -3. Rounding errors so do not add up from tick to tick.
        QCOMPARE(f.label2->x(), qRound(lefts[i] / Px));
    }
}

void TestMarquee::longTextSweepsBetweenEdges()
{
    Fixture f;
    const int extraPx = 40;
    f.setup(LongText, extraPx);
    const double rightmost = -extraPx * Px; // L where the text's right end meets the edge
    QList<double> turns;
    int previousDelta = 0;
    // At one pixel a tick each sweep takes 40 ticks, so turns fall on ticks 41, 81, 121 and 161.
    // The 170 ticks take in these four and stop before a fifth at 201.
    for (int i = 0; i < 4 * extraPx + 10; ++i) {
        f.marquee->tick();
        const double left = f.marquee->textLeft();
        // Strict bounds work here because 40 pixels is a whole number of steps; a 20-twip step
        // over two pixels would overshoot.
        QVERIFY2(left >= rightmost && left <= 0.0, qPrintable(QString::number(left)));
        // The first change, from 0 to -15, is the start and not a turn. On tick 41 left is -585
        // and the delta 15, which gives -600 as the turning point.
        if (f.marquee->scrollDelta() != previousDelta && previousDelta != 0)
            turns.append(left - f.marquee->scrollDelta()); // L at the start of the turning tick
        previousDelta = f.marquee->scrollDelta();
    }
    // Left until the right end is in view, then right until the left edge, and again.
    QCOMPARE(turns, (QList<double>{rightmost, 0.0, rightmost, 0.0}));
}

void TestMarquee::stepStoresAbsoluteValue_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("stored");
    QTest::newRow("negative") << -30 << 30;
    QTest::newRow("positive") << 30 << 30;
    QTest::newRow("zero") << 0 << 0;
    // 32768 does not fit in a qint16, so the absolute value is capped at 32767.
    QTest::newRow("most negative") << -32768 << 32767;
}

void TestMarquee::stepStoresAbsoluteValue()
{
    QFETCH(int, given);
    QFETCH(int, stored);
    Fixture f;
    f.marquee->setStep(static_cast<qint16>(given));
    QCOMPARE(int(f.marquee->Step()), stored);
    // A zero step has no movement to measure; tickSequence covers it.
    if (stored > 0) {
        f.setup(LongText, 3000, static_cast<qint16>(given)); // far wider than any step
        f.marquee->tick();
        QCOMPARE(f.marquee->textLeft(), -double(stored));
    }
}

void TestMarquee::newCaptionKeepsPositionAndDirection()
{
    Fixture f;
    f.setup(LongText, 10);
    // Ten ticks reach -150 twips, the eleventh turns, and the thirteenth ends at -105, which is -7
    // pixels.
    for (int i = 0; i < 13; ++i) // 10 left, 3 back right
        f.marquee->tick();
    QCOMPARE(f.marquee->textLeft(), -7 * Px);
    QCOMPARE(f.marquee->scrollDelta(), 15);

    f.marquee->setCaption(LongText + u" и не только"_s);
    QCOMPARE(f.marquee->textLeft(), -7 * Px);
    QCOMPARE(f.label2->x(), -7);
    // The longer caption hides more text on the right, yet the text goes on moving right, since
    // the direction is taken from the kept delta.
    f.marquee->tick();
    QCOMPARE(f.marquee->textLeft(), -6 * Px);
}

void TestMarquee::shortCaptionSnapsToLeftEdge()
{
    Fixture f;
    f.setup(LongText, 30);
    for (int i = 0; i < 5; ++i)
        f.marquee->tick();
    QCOMPARE(f.marquee->textLeft(), -5 * Px);

    // The control keeps its width, so the new text now fits. That is judged at the next tick, not
    // when the caption is set.
    f.marquee->setCaption(u"Год"_s);
    QCOMPARE(f.marquee->textLeft(), -5 * Px); // nothing moves until the tick
    f.marquee->tick();
    QCOMPARE(f.marquee->textLeft(), 0.0);
    QCOMPARE(f.label2->x(), 0);
    QCOMPARE(f.marquee->scrollDelta(), -15); // kept
}

void TestMarquee::timerRunsOnlyWhenEnabledWithInterval()
{
    Fixture f;
    qb::Marquee& m = *f.marquee;
    f.setup(LongText, 30);
    // Longer than the default 40 ms interval, so a timer started by mistake would have had time to
    // move the text.
    QTest::qWait(60);
    QVERIFY(!f.timer->isActive());
    QCOMPARE(m.textLeft(), 0.0);

    m.setMarqueeEnabled(true);
    QVERIFY(f.timer->isActive());
    QCOMPARE(f.timer->interval(), 40);

    // A zero interval stops the timer but leaves the enabled flag set, which is why a later
    // non-zero interval restarts it without another setMarqueeEnabled call.
    m.setInterval(0);
    QVERIFY(!f.timer->isActive());
    QVERIFY(m.marqueeEnabled());
    QCOMPARE(m.Interval(), 0);

    m.setInterval(25);
    QVERIFY(f.timer->isActive());
    QCOMPARE(f.timer->interval(), 25);

    // Negative intervals are stored as 0 and so stop the timer as well.
    m.setInterval(-5);
    QCOMPARE(m.Interval(), 0);
    QVERIFY(!f.timer->isActive());

    m.setInterval(40);
    m.setMarqueeEnabled(false);
    QVERIFY(!f.timer->isActive());
    QCOMPARE(m.Interval(), 40);
}

void TestMarquee::realTimerMovesText()
{
    Fixture f;
    f.setup(LongText, 30);
    f.marquee->setInterval(5);
    f.marquee->setMarqueeEnabled(true);
    // QTRY_VERIFY keeps the event loop running and retries until a timeout, so the test does not
    // rely on an exact number of timer shots.
    QTRY_VERIFY(f.marquee->textLeft() < 0.0);
    QTRY_VERIFY(f.label2->x() < 0);
}

void TestMarquee::resizeFillsAndCentres()
{
    Fixture f;
    f.setup(LongText, 30);
    f.marquee->tick();
    f.marquee->tick();
    // Resizing stretches label1 over the whole control and recentres label2 vertically only.
    f.marquee->resize(120, 41);
    QCOMPARE(f.label1->geometry(), QRect(0, 0, 120, 41));
    QCOMPARE(f.label2->y(), (41 - f.label2->height()) / 2);
    QCOMPARE(f.marquee->textLeft(), -2 * Px); // left position untouched
    QCOMPARE(f.label2->x(), -2);
}

void TestMarquee::captionIsPlainOneLineText()
{
    Fixture f;
    const QString markup = u"<b>Ответ</b> & вопрос"_s;
    f.marquee->setCaption(markup);
    QCOMPARE(f.label2->textFormat(), Qt::PlainText);
    QCOMPARE(f.label2->text(), markup);
    // The width must cover the tags too, as they are shown as ordinary characters.
    QVERIFY(f.label2->width() >= QFontMetrics(f.label2->font()).horizontalAdvance(markup));

    // CR LF becomes one space, not two, and only in the label: Caption() gives back the text with
    // its line breaks.
    const QString twoLines = u"Первая\r\nвторая\nтретья"_s;
    f.marquee->setCaption(twoLines);
    QCOMPARE(f.marquee->Caption(), twoLines);
    QCOMPARE(f.label2->text(), u"Первая вторая третья"_s);
    QCOMPARE(f.label2->height(), f.label2->sizeHint().height());
    QVERIFY(f.label2->height() < 2 * QFontMetrics(f.label2->font()).lineSpacing());
}

void TestMarquee::textFollowsFont()
{
    Fixture f;
    f.marquee->setCaption(LongText);
    const int before = f.label2->width();

    QFont big = f.marquee->textFont();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    f.marquee->setTextFont(big);
    QCOMPARE(f.marquee->textFont(), big);
    QVERIFY(f.label2->width() > before);
    // The label must be resized along with the font, or the larger text would be cut off.
    QCOMPARE(f.label2->size(), f.label2->sizeHint());

    // A font the host gives the whole window reaches an unset text font too.
    Fixture g;
    g.marquee->setCaption(LongText);
    const int hostBefore = g.label2->width();
    g.window.setFont(big);
    QVERIFY(g.label2->width() > hostBefore);
    QCOMPARE(g.label2->size(), g.label2->sizeHint());
}

void TestMarquee::tooltipGoesToText()
{
    Fixture f;
    f.marquee->setToolTipText(u"Автор базы"_s);
    QCOMPARE(f.label2->toolTip(), u"Автор базы"_s);
    QCOMPARE(f.marquee->toolTipText(), u"Автор базы"_s);
    // The plain QWidget call has to reach label2 as well, not just setToolTipText.
    f.marquee->setToolTip(u"Год"_s);
    QCOMPARE(f.label2->toolTip(), u"Год"_s);
    QVERIFY(f.label1->toolTip().isEmpty());
}

void TestMarquee::backgroundAndBorder()
{
    Fixture f;
    qb::Marquee& m = *f.marquee;
    QVERIFY(!f.label1->autoFillBackground());
    QCOMPARE(f.label1->frameShape(), QFrame::Box);
    QVERIFY(!f.label2->autoFillBackground());

    m.setBackColor(Qt::yellow);
    // The colour set while the style was 0 is kept and shows once style 1 turns the filling on.
    m.setBackStyle(1);
    QVERIFY(f.label1->autoFillBackground());
    QCOMPARE(f.label1->palette().color(QPalette::Window), QColor(Qt::yellow));
    m.setBackStyle(7); // not a style: ignored
    QCOMPARE(m.BackStyle(), qint16(1));

    m.setBorderStyle(0);
    QCOMPARE(f.label1->frameShape(), QFrame::NoFrame);
    // Not a border style either, so the 0 set before stays.
    m.setBorderStyle(-1);
    QCOMPARE(m.BorderStyle(), qint16(0));

    m.setForeColor(Qt::darkRed);
    QCOMPARE(m.ForeColor(), QColor(Qt::darkRed));
    QCOMPARE(f.label2->palette().color(QPalette::WindowText), QColor(Qt::darkRed));
}

int main(int argc, char** argv)
{
    // Must come before QApplication is constructed, which is when the platform is chosen. A value
    // already in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestMarquee test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_marquee.moc"
