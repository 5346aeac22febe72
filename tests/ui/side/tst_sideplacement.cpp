// Placing the windows that stay open beside the main window: beside it where
// there is room, clear of the question shown where there is not, never over
// one another.

#include "UiTestSupport.h"

#include "ui/side/SidePlacement.h"

#include <QDialog>
#include <QListView>
#include <QScreen>
#include <QVBoxLayout>

using namespace qb;
using namespace qb::test;

class TestSidePlacement : public QObject
{
    Q_OBJECT

private slots:
    void besideOwner_data();
    void besideOwner();
    void besideOwnerByItsLayout();
    void sideFrames_data();
    void sideFrames();
    void sideWindowsTogether();
};

// A window beside its owner: right of it, else left, else against the screen's
// edge on the roomier side; tops level.
void TestSidePlacement::besideOwner_data()
{
    QTest::addColumn<int>("ownerX"); // from the screen's left edge; -1: flush right
    QTest::addColumn<int>("ownerWidth");
    QTest::addColumn<QString>("side"); // "right", "left", "right edge", "left edge"
    QTest::newRow("room on the right") << 20 << 250 << u"right"_qs;
    QTest::newRow("flush right: on the left") << -1 << 250 << u"left"_qs;
    QTest::newRow("no room either side, more on the right") << 100 << 420 << u"right edge"_qs;
    QTest::newRow("no room either side, more on the left") << -1 << 560 << u"left edge"_qs;
}

void TestSidePlacement::besideOwner()
{
    QFETCH(int, ownerX);
    QFETCH(int, ownerWidth);
    QFETCH(QString, side);
    QWidget owner;
    owner.setFixedSize(ownerWidth, 200);
    const QRect area = owner.screen()->availableGeometry();
    const QSize windowSize(area.width() / 3, 150);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    const QSize ownerFrame = owner.frameGeometry().size();
    const QPoint at(ownerX < 0 ? area.right() + 1 - ownerFrame.width() : area.left() + ownerX,
                    area.top() + 50);
    owner.move(at);
    QTRY_COMPARE(owner.frameGeometry().topLeft(), at);

    QDialog window(&owner);
    window.setFixedSize(windowSize);
    ui::placeBesideOwner(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.frameGeometry() != window.geometry());
    const QRect o = owner.frameGeometry();
    const int width = window.frameGeometry().width();
    int x = 0;
    if (side == u"right"_qs)
        x = o.right() + 1 + 4;
    else if (side == u"left"_qs)
        x = o.left() - 4 - width;
    else if (side == u"right edge"_qs)
        x = area.right() + 1 - width;
    else
        x = area.left();
    // Against an edge the window is placed by the frame guessed before it was
    // shown (the owner's): a few pixels off where the real one differs.
    const int slack = side.endsWith(u"edge"_qs) ? 4 : 0;
    QTRY_VERIFY2(qAbs(window.frameGeometry().x() - x) <= slack &&
                     window.frameGeometry().y() == o.top(),
                 qPrintable(u"at %1,%2, expected %3,%4"_qs.arg(window.frameGeometry().x())
                                .arg(window.frameGeometry().y())
                                .arg(x)
                                .arg(o.top())));
    QVERIFY(area.contains(window.frameGeometry()));
}

// A window sized by its layout, placed before it is shown (as the find and
// check windows are, from their constructors): the place is chosen for the
// laid-out size, not the small one a window has before its first show.
void TestSidePlacement::besideOwnerByItsLayout()
{
    QWidget owner;
    owner.setFixedSize(250, 200);
    const QRect area = owner.screen()->availableGeometry();
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    // Flush right: no room on the right, and the window goes to the left.
    owner.move(area.right() + 1 - owner.frameGeometry().width(), area.top() + 50);
    QTRY_COMPARE(owner.frameGeometry().right(), area.right());

    QDialog window(&owner);
    auto* list = new QListView(&window);
    list->setMinimumSize(area.width() / 3, 150);
    (new QVBoxLayout(&window))->addWidget(list);
    ui::placeBesideOwner(&window);
    const QRect placed(window.pos(), window.size());
    QVERIFY2(placed.width() >= area.width() / 3, qPrintable(QString::number(placed.width())));
    QVERIFY2(area.contains(placed), qPrintable(u"%1,%2 %3x%4"_qs.arg(placed.x())
                                                   .arg(placed.y())
                                                   .arg(placed.width())
                                                   .arg(placed.height())));
    QVERIFY(placed.right() < owner.frameGeometry().left());
}

// The find and check windows on the screens users have, beside a main window of
// the editor's size where it starts (in the middle) and where users put it.
void TestSidePlacement::sideFrames_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("ownerAt"); // -1: centred
    QTest::addColumn<QList<QRect>>("taken");
    QTest::addColumn<QString>("clear"); // what stays uncovered: "owner", "question", "answers"
    const QPoint centred(-1, -1);
    QTest::newRow("1920x1080: beside")
        << QSize(1920, 1080) << centred << QList<QRect>{} << u"owner"_qs;
    QTest::newRow("1280x1024: over the buttons, clear of the question")
        << QSize(1280, 1024) << centred << QList<QRect>{} << u"question"_qs;
    QTest::newRow("1366x768: over the corners, clear of the question")
        << QSize(1366, 768) << centred << QList<QRect>{} << u"question"_qs;
    QTest::newRow("1280x1024, owner at the left edge: beside")
        << QSize(1280, 1024) << QPoint(0, 100) << QList<QRect>{} << u"owner"_qs;
    QTest::newRow("1366x768, owner at the top right: beside, stacked")
        << QSize(1366, 768) << QPoint(1366 - 550, 0) << QList<QRect>{} << u"owner"_qs;
    QTest::newRow("1920x1080, one the user put beside: the other keeps off it")
        << QSize(1920, 1080) << centred << QList<QRect>{QRect(1240, 300, 500, 500)} << u"owner"_qs;
    QTest::newRow("1280x1024, one the user put at the top left")
        << QSize(1280, 1024) << centred << QList<QRect>{QRect(0, 0, 500, 380)} << u"question"_qs;
    QTest::newRow("1024x600: only the answers can stay clear")
        << QSize(1024, 600) << centred << QList<QRect>{} << u"answers"_qs;
}

void TestSidePlacement::sideFrames()
{
    QFETCH(QSize, screen);
    QFETCH(QPoint, ownerAt);
    QFETCH(QList<QRect>, taken);
    QFETCH(QString, clear);
    const QRect area(QPoint(0, 0), screen);
    // The main window's frame and, in it, the question shown and its answers.
    const QSize ownerSize(550, 405);
    const QPoint at = ownerAt.x() < 0 ? QPoint((screen.width() - ownerSize.width()) / 2,
                                               (screen.height() - ownerSize.height()) / 2)
                                      : ownerAt;
    const QRect owner(at, ownerSize);
    const QRect question(at + QPoint(8, 205), QSize(534, 190));
    const QRect answers(at + QPoint(8, 290), QSize(534, 105));
    const QList<ui::SideFrame> windows{{QSize(502, 383), QSize(502, 240)},
                                       {QSize(462, 381), QSize(462, 250)}};
    const QList<QRect> frames = ui::sideFrames(area, owner, {question, answers}, windows, taken);
    QCOMPARE(frames.size(), windows.size());
    const auto name = [](const QRect& r) {
        return u"%1,%2 %3x%4"_qs.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    const QRect kept = clear == u"owner"_qs ? owner : clear == u"question"_qs ? question : answers;
    for (int i = 0; i < frames.size(); ++i) {
        const QRect& f = frames[i];
        QVERIFY2(area.contains(f), qPrintable(name(f)));
        QVERIFY2(f.height() >= windows[i].minimum.height() &&
                     f.height() <= windows[i].wanted.height() &&
                     f.width() == windows[i].wanted.width(),
                 qPrintable(name(f)));
        QVERIFY2(!f.intersects(kept), qPrintable(name(f) + u" over "_qs + name(kept)));
        for (const QRect& t : taken)
            QVERIFY2(!f.intersects(t), qPrintable(name(f)));
        for (int j = i + 1; j < frames.size(); ++j)
            QVERIFY2(!f.intersects(frames[j]), qPrintable(name(f) + u" / "_qs + name(frames[j])));
    }
    if (clear == u"owner"_qs && taken.isEmpty()) {
        // Beside: level with the owner's top where the screen's height allows.
        QVERIFY2(frames[0].top() == owner.top() ||
                     frames[0].top() + frames[0].height() + 4 + frames[1].height() > 1000,
                 qPrintable(name(frames[0])));
    }
}

// Two windows beside one owner: placed apart whenever one shows; one the user
// moved stays there when it is shown again, and the other keeps clear of it.
void TestSidePlacement::sideWindowsTogether()
{
    QWidget owner;
    owner.setFixedSize(500, 380);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    const QRect area = owner.screen()->availableGeometry();
    owner.move(area.center() - QPoint(250, 190));
    QTRY_VERIFY(owner.frameGeometry().center().x() > area.center().x() - 50);
    const auto makeWindow = [&owner](int width) {
        auto* w = new QDialog(&owner);
        auto* list = new QListView(w);
        list->setMinimumSize(width, 100);
        (new QVBoxLayout(w))->addWidget(list);
        ui::placeBesideOwner(w);
        return w;
    };
    QDialog* first = makeWindow(420);
    QDialog* second = makeWindow(380);
    first->show();
    second->show();
    QVERIFY(QTest::qWaitForWindowExposed(first) && QTest::qWaitForWindowExposed(second));
    QTRY_VERIFY(first->frameGeometry() != first->geometry());
    QTRY_VERIFY(!first->frameGeometry().intersects(second->frameGeometry()));
    QVERIFY(area.contains(first->frameGeometry()) && area.contains(second->frameGeometry()));

    QTest::qWait(600); // the window system's own moves are over
    const QPoint put = area.topLeft() + QPoint(10, 10);
    first->move(put);
    QTRY_COMPARE(first->frameGeometry().topLeft(), put);
    second->hide();
    first->hide();
    first->show();
    second->show();
    QVERIFY(QTest::qWaitForWindowExposed(second));
    QTest::qWait(50);
    QCOMPARE(first->frameGeometry().topLeft(), put);
    QTRY_VERIFY(!first->frameGeometry().intersects(second->frameGeometry()));
}

QBE_UI_TEST_MAIN(TestSidePlacement)
#include "tst_sideplacement.moc"
