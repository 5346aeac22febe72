// The About window: what it shows, the links lit by the mouse and by Tab, and
// which clicks and keys open a link or close the window.

#include "UiTestSupport.h"

#include "ui/dialogs/Form5.h"
#include "ui/dialogs/OpenUrl.h"

#include <QAction>
#include <QLabel>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::ui;
using namespace qb::test;

namespace {

// Records the addresses the window asks to open instead of opening them.
class UrlRecorder
{
public:
    // The handler keeps a pointer to this object, so the recorder has to stay where it is while a
    // window can open links.
    UrlRecorder()
    {
        setUrlHandler([this](const QUrl& url) { opened << url.toString(); });
    }
    // Takes the handler out again; left in place, it would append to a list that no longer exists.
    ~UrlRecorder() { setUrlHandler({}); }
    // A copy would not be the object the handler writes to, and its destructor would remove the
    // handler while the first recorder still needs it. Deleting the copies rules out moves as
    // well.
    UrlRecorder(const UrlRecorder&) = delete;
    UrlRecorder& operator=(const UrlRecorder&) = delete;

    // In the order asked for, repeats included: two clicks on one link give two entries.
    QStringList opened;
};

// A link is lit together with its caption: the link bold, underlined and blue, the caption bold.
// All of it has to hold.
bool isLit(const QLabel* link, const QLabel* caption)
{
    const QFont f = link->font();
    return f.underline() && f.bold() && caption->font().bold() &&
           link->palette().color(QPalette::WindowText) == QColor(0, 0, 255);
}

// Not the opposite of isLit(): a link that is bold but still black fails both, and litLink() then
// reports -1.
bool isPlain(const QLabel* link, const QLabel* caption)
{
    const QFont f = link->font();
    return !f.underline() && !f.bold() && !caption->font().bold() &&
           link->palette().color(QPalette::WindowText) == QColor(0, 0, 0);
}

// 2 when the web link is lit, 3 for the e-mail link, 1 for neither, -1 for
// anything in between (both lit, a caption bold without its link ...).
int litLink(const Form5& d)
{
    // Link 2 belongs to caption 4 and link 3 to caption 5.
    const bool web = isLit(d.Label1(2), d.Label1(4));
    const bool mail = isLit(d.Label1(3), d.Label1(5));
    const bool webPlain = isPlain(d.Label1(2), d.Label1(4));
    const bool mailPlain = isPlain(d.Label1(3), d.Label1(5));
    // The other pair has to be fully plain. If the web link is lit while caption 5 is still bold,
    // the result is -1, not 2, so a light that was not cleared is noticed.
    if (web && mailPlain)
        return 2;
    if (mail && webPlain)
        return 3;
    if (webPlain && mailPlain)
        return 1;
    return -1;
}

// A point of the window's own background, clear of every label and the picture.
QPoint backgroundPoint(const Form5& d)
{
    // The third row of pixels from the bottom: a height of 200 gives y = 197.
    return QPoint(2, d.height() - 3);
}

// Turns the part of a step after the colon into a widget. Text other than the two words is read as
// a label number, and toInt() gives 0 for what is not a number.
QWidget* target(Form5& d, const QString& what)
{
    if (what == u"bg"_s)
        return &d;
    if (what == u"image"_s)
        return d.Image1;
    return d.Label1(what.toInt());
}

// In the widget's own coordinates, as QTest's mouse functions expect. The window does not use its
// centre, since a label or the picture may lie there.
QPoint pointIn(Form5& d, QWidget* w)
{
    return w == &d ? backgroundPoint(d) : w->rect().center();
}

// Moves the mouse onto `w`. A move to where the pointer already is (the last
// window of a test stood at the same place) sends no event, so it comes from
// one pixel away.
void moveOnto(Form5& d, QWidget* w)
{
    // For a label of 60 by 16 the centre is (29, 7), so the pointer goes to (30, 6) first and then
    // to (29, 7), both inside the label.
    const QPoint p = pointIn(d, w);
    QTest::mouseMove(w, p + QPoint(1, -1));
    QTest::mouseMove(w, p);
}

} // namespace

// Covers the look of a window at rest and its behaviour under mouse and keyboard. The behaviour is
// in interaction(): it plays a row's steps on a new window and reads the result from three places,
// litLink() for the highlighted link, UrlRecorder for the addresses and isVisible() for closing.
// The last test leaves the FakeHost aside and opens the window from Form1.
class TestForm5 : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeHost> m_host;
    FakeHost& host() { return *m_host; }

    std::unique_ptr<Form5> open()
    {
        auto d = std::make_unique<Form5>(host());
        d->show();
        // QVERIFY returns without a value, so it cannot be used in a function that has a result. A
        // window that is not exposed in time only leaves a warning, and the test goes on.
        if (!QTest::qWaitForWindowExposed(d.get()))
            qWarning("About window not exposed");
        return d;
    }

private slots:
    // Also runs before every data row, so each row begins with its own host.
    void init() { m_host = std::make_unique<FakeHost>(); }
    void cleanup() { m_host.reset(); }

    // Every control speaks a name of its own.
    void everyControlIsNamed()
    {
        auto d = open();
        const QStringList faults = unnamedControls(d.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
    }

    void window()
    {
        // The owner has to be up before the window opens: its yellow icon and its frame are what
        // the checks below compare with.
        QVERIFY(showOwner(host(), Qt::yellow));
        const auto d = open();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        QCOMPARE(d->windowTitle(), u"О программе..."_s);
        const QString faults = dialogFrameFaults(*d, host().owner);
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
        QCOMPARE(d->palette().color(QPalette::Window), QColor(128, 128, 255));
        QVERIFY(d->autoFillBackground());

        // The picture is the owner's icon, at the top left.
        QCOMPARE(d->Image1->size(), QSize(124, 124));
        QCOMPARE(d->Image1->toolTip(), u"Иконка программы"_s);
        const QImage shown = d->Image1->pixmap().toImage();
        QVERIFY(!shown.isNull());
        // The middle is worked out from the image's own size, since a pixmap on a scaled screen
        // can have more pixels than the 124 of the label.
        QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::yellow));
        // Top left corner in window coordinates. mapTo() gives this however deeply a widget is
        // nested, where pos() would be relative to its parent.
        auto at = [&](QWidget* w) { return w->mapTo(d.get(), QPoint(0, 0)); };
        for (int i = 0; i < 9; ++i) {
            // Labels 0, 1, 6, 7 and 8 stand right of the picture, 2 to 5 below it. With the
            // picture's left edge at 12, the right group has to start at 136 or more.
            const bool right = i == 0 || i == 1 || i == 6 || i == 7 || i == 8;
            if (right)
                QVERIFY2(at(d->Label1(i)).x() >= at(d->Image1).x() + 124,
                         qPrintable(QString::number(i)));
            else
                QVERIFY2(at(d->Label1(i)).y() >= at(d->Image1).y() + 124,
                         qPrintable(QString::number(i)));
            // Labels size themselves to their text and show the window through.
            QCOMPARE(d->Label1(i)->size(), d->Label1(i)->sizeHint());
            QVERIFY(!d->Label1(i)->autoFillBackground());
        }
        // Top to bottom: title, name, version with the revision right of it, makers.
        QVERIFY(at(d->Label1(0)).y() < at(d->Label1(7)).y());
        QVERIFY(at(d->Label1(7)).y() < at(d->Label1(1)).y());
        QVERIFY(at(d->Label1(1)).y() < at(d->Label1(6)).y());
        // A gap is allowed here, while the captions below have to touch their links exactly; the
        // space seen after "Web:" is part of the caption's text.
        QVERIFY(at(d->Label1(1)).x() + d->Label1(1)->width() <= at(d->Label1(8)).x());
        // Each caption stands right against its link, the e-mail row below the web row.
        QCOMPARE(at(d->Label1(4)).x() + d->Label1(4)->width(), at(d->Label1(2)).x());
        QCOMPARE(at(d->Label1(5)).x() + d->Label1(5)->width(), at(d->Label1(3)).x());
        QVERIFY(at(d->Label1(2)).y() < at(d->Label1(3)).y());
    }

    // A caption and its link carry the same tip, as do the title and the name.
    void labels_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip");
        QTest::newRow("title") << 0 << u"Тривикон !"_s << u"Название"_s;
        QTest::newRow("name") << 7 << u"Редактор баз вопросов"_s << u"Название"_s;
        QTest::newRow("version") << 1 << u"Версия 0.07"_s << u"Версия"_s;
        QTest::newRow("revision") << 8 << u"Редакция 2"_s << u"Редакция"_s;
        QTest::newRow("makers") << 6 << u"© Разработчики qbedit"_s << u"Разработчики"_s;
        QTest::newRow("web caption") << 4 << u"Web: "_s << u"Интернет сайт"_s;
        QTest::newRow("web link") << 2 << u"qbedit.example.org"_s << u"Интернет сайт"_s;
        QTest::newRow("mail caption") << 5 << u"E-mail: "_s << u"Электронная почта"_s;
        QTest::newRow("mail link") << 3 << u"qbedit@example.org"_s << u"Электронная почта"_s;
    }
    void labels()
    {
        QFETCH(int, index);
        const auto d = open();
        // The name carries the index, as in Label1_7, which ties a label to its number and not to
        // its place in the window.
        QCOMPARE(d->Label1(index)->objectName(), u"Label1_"_s + QString::number(index));
        // QTEST compares with the named column of the current row, so text and tip need no QFETCH.
        QTEST(d->Label1(index)->text(), "text");
        QTEST(d->Label1(index)->toolTip(), "tip");
        // A window just opened has no link lit.
        QCOMPARE(litLink(*d), 1);
    }

    // The minor number is padded to two digits but never cut: 7 gives 07, 0 gives 00 and 123 stays
    // 123.
    void versionText_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.07") << 0 << 7 << u"Версия 0.07"_s;
        QTest::newRow("0.12") << 0 << 12 << u"Версия 0.12"_s;
        QTest::newRow("1.00") << 1 << 0 << u"Версия 1.00"_s;
        QTest::newRow("2.123") << 2 << 123 << u"Версия 2.123"_s;
    }
    void versionText()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        // A static function, so no window is opened.
        QTEST(Form5::versionText(major, minor), "text");
    }

    // Steps: "Tab", "Enter", "Esc", "Space", "A", "Shift", "move:N" and
    // "click:N" for Label1(N), the picture ("image") or the window ("bg").
    // Then the link lit (1 none, 2 web, 3 e-mail), the addresses opened and
    // whether the window closed.
    void interaction_data()
    {
        // "Backtab" and "rclick:N" are steps as well.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("lit");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<bool>("closed");

        // What is opened is more than the link shows: the page address adds a scheme and a file
        // name, the mail address its mailto prefix.
        const QString web = u"https://qbedit.example.org/Index.html"_s;
        const QString mail = u"mailto:qbedit@example.org"_s;
        const QStringList none;
        QTest::newRow("Enter at once closes") << u"Enter"_s << 1 << none << true;
        QTest::newRow("Tab lights the web link") << u"Tab"_s << 2 << none << false;
        QTest::newRow("Tab Tab lights the e-mail link") << u"Tab Tab"_s << 3 << none << false;
        // Tab goes round three states, 1 to 2 to 3 and back to 1. In state 1 Enter has no link to
        // open and closes the window.
        QTest::newRow("Tab thrice lights nothing, Enter closes")
            << u"Tab Tab Tab Enter"_s << 1 << none << true;
        QTest::newRow("Tab four times lights the web link again")
            << u"Tab Tab Tab Tab"_s << 2 << none << false;
        // Going backwards from 1 would light the e-mail link, 3; the expected 2 shows that the
        // direction is ignored.
        QTest::newRow("Shift+Tab counts as Tab") << u"Backtab"_s << 2 << none << false;
        QTest::newRow("Tab Enter opens the web page")
            << u"Tab Enter"_s << 2 << QStringList{web} << false;
        // The second Enter shows that opening a link leaves both the window and the light as they
        // were.
        QTest::newRow("Tab Tab Enter opens the mail address")
            << u"Tab Tab Enter Enter"_s << 3 << QStringList{mail, mail} << false;
        QTest::newRow("mouse on a link lights it") << u"move:3"_s << 3 << none << false;
        QTest::newRow("mouse on Web: lights the web link, Enter opens it")
            << u"move:4 Enter"_s << 2 << QStringList{web} << false;
        QTest::newRow("mouse from the link onto Web: keeps it lit")
            << u"move:2 move:4"_s << 2 << none << false;
        QTest::newRow("mouse on E-mail: lights the mail link")
            << u"move:5 Enter"_s << 3 << QStringList{mail} << false;
        // A caption lights its link but does not act as one: the click closes the window and opens
        // nothing. The link is still lit afterwards, as closing does not clear it.
        QTest::newRow("click on Web: closes") << u"move:4 click:4"_s << 2 << none << true;
        QTest::newRow("click on E-mail: closes") << u"click:5"_s << 3 << none << true;
        QTest::newRow("click on the web link opens it, window stays")
            << u"click:2"_s << 2 << QStringList{web} << false;
        QTest::newRow("click on the mail link opens it, window stays")
            << u"click:3 click:3"_s << 3 << QStringList{mail, mail} << false;
        // The mouse clears what Tab had lit, so Enter closes instead of opening the web page.
        QTest::newRow("background clears a Tab-lit link, Enter closes")
            << u"Tab move:bg Enter"_s << 1 << none << true;
        QTest::newRow("picture clears a lit link") << u"Tab Tab move:image"_s << 1 << none << false;
        QTest::newRow("a plain label clears a lit link, Enter closes")
            << u"move:2 move:0 Enter"_s << 1 << none << true;
        // Mouse and Tab share one state: from the web link lit by the mouse, 2, Tab goes on to 3,
        // and from 3 in the next row to 1.
        QTest::newRow("Tab goes on from a mouse-lit link") << u"move:2 Tab"_s << 3 << none << false;
        QTest::newRow("Tab after the mouse lit the mail link lights nothing")
            << u"move:3 Tab Enter"_s << 1 << none << true;
        QTest::newRow("mouse after Tab wins")
            << u"Tab move:3 Enter"_s << 3 << QStringList{mail} << false;
        QTest::newRow("Esc closes") << u"Tab Esc"_s << 2 << none << true;
        QTest::newRow("space closes") << u"Space"_s << 1 << none << true;
        QTest::newRow("a letter closes") << u"A"_s << 1 << none << true;
        // Two separate steps, a lone Shift and then a plain Tab; that Tab still lights a link
        // shows the window is taking keys.
        QTest::newRow("Shift alone does not close") << u"Shift Tab"_s << 2 << none << false;
        QTest::newRow("click on the picture closes") << u"click:image"_s << 1 << none << true;
        QTest::newRow("click on the background closes") << u"click:bg"_s << 1 << none << true;
        QTest::newRow("click on the title closes") << u"click:0"_s << 1 << none << true;
        QTest::newRow("click on the version closes") << u"click:1"_s << 1 << none << true;
        // The web link is lit only because the pointer is moved there before the press.
        QTest::newRow("right click on the web link does nothing")
            << u"rclick:2"_s << 2 << none << false;
    }
    void interaction()
    {
        QFETCH(QString, steps);
        // Declared before the window and therefore destroyed after it, so the handler is in place
        // for as long as the window exists.
        UrlRecorder urls;
        const auto d = open();
        for (const QString& step : steps.split(u' ')) {
            // Keys are sent to the window itself, not to a child with the focus.
            if (step == u"Tab"_s)
                QTest::keyClick(d.get(), Qt::Key_Tab);
            else if (step == u"Backtab"_s)
                QTest::keyClick(d.get(), Qt::Key_Backtab, Qt::ShiftModifier);
            else if (step == u"Enter"_s)
                QTest::keyClick(d.get(), Qt::Key_Return);
            else if (step == u"Esc"_s)
                QTest::keyClick(d.get(), Qt::Key_Escape);
            else if (step == u"Space"_s)
                QTest::keyClick(d.get(), Qt::Key_Space);
            else if (step == u"A"_s)
                QTest::keyClick(d.get(), Qt::Key_A);
            else if (step == u"Shift"_s)
                QTest::keyClick(d.get(), Qt::Key_Shift);
            else if (step.startsWith(u"move:"_s)) {
                // mid() cuts off the prefix: 5 characters for "move:", 6 for "click:" and 7 for
                // "rclick:".
                moveOnto(*d, target(*d, step.mid(5)));
            } else if (step.startsWith(u"click:"_s)) {
                QWidget* w = target(*d, step.mid(6));
                // The pointer arrives before the button is pressed, as with a real mouse. That is
                // why "click:5" alone ends with link 3 lit.
                moveOnto(*d, w);
                QTest::mouseClick(w, Qt::LeftButton, {}, pointIn(*d, w));
            } else if (step.startsWith(u"rclick:"_s)) {
                QWidget* w = target(*d, step.mid(7));
                moveOnto(*d, w);
                QTest::mouseClick(w, Qt::RightButton, {}, pointIn(*d, w));
            } else {
                // A misspelt step fails its row instead of being passed over.
                QFAIL(qPrintable(u"unknown step "_s + step));
            }
        }
        // In rows that close the window this reads a hidden one; d still owns it, so its labels
        // can be asked.
        QTEST(litLink(*d), "lit");
        QTEST(urls.opened, "opened");
        QTEST(!d->isVisible(), "closed");
    }

    // From the menu (F1), modal over the real main window; Esc closes it.
    void fromTheMainWindow()
    {
        WindowEnv env;
        Form1& f = env.start();
        env.dialogs.showReal(Dialog::About);
        QStringList failures;
        bool wasModal = false;
        // Has to be arranged before trigger(), because a modal dialog with its own event loop
        // holds that call until it closes, and the Esc sent here is what ends it.
        whenDialog<Form5>(this, failures, [&](Form5& d) {
            // Only noted here and verified after trigger(): a failing QVERIFY inside the lambda
            // would leave the lambda, not the test.
            wasModal = d.isModal() && d.parentWidget() == &f;
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        f.mnuHelpAbout->trigger();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u"; "_s)));
        QCOMPARE(env.dialogs.count(Dialog::About), 1);
        QVERIFY(wasModal);
        // The action was triggered directly, so its key is checked separately.
        QCOMPARE(f.mnuHelpAbout->shortcut(), QKeySequence(Qt::Key_F1));
    }
};

QBE_UI_TEST_MAIN(TestForm5)
#include "tst_form5.moc"
