// Placing a window's frame: a dialog centred over its owner, kept on screen.

#include "UiTestSupport.h"

#include "ui/dialogs/Placement.h"

#include <QDialog>
#include <QListView>
#include <QScreen>
#include <QVBoxLayout>

using namespace qb;
using namespace qb::test;

// Two functions are covered in different ways. centreOverOwner() is tried with real windows, whose
// frames come from the window system and may arrive late, hence the repeated QTRY checks.
// keepOnScreen() is plain arithmetic on rectangles and runs from a table.
class TestPlacement : public QObject
{
    Q_OBJECT

private slots:
    void centreOverOwner_data();
    void centreOverOwner();
    void centredOnceSizeIsFinal();
    void keepOnScreen_data();
    void keepOnScreen();
};

void TestPlacement::centreOverOwner_data()
{
    // The owner's frame, as offsets from the screen's corners: 'l'eft/'t'op or
    // 'r'ight/'b'ottom edge.
    QTest::addColumn<QPoint>("ownerAt");
    QTest::addColumn<QSize>("ownerSize");
    QTest::addColumn<QSize>("dialogSize");
    QTest::addColumn<bool>("ownerShown");
    // Leaving the window frames aside, the dialog ends up 100 to the right of and 100 below the
    // owner's corner: (500 - 300) / 2 and (400 - 200) / 2.
    QTest::newRow("centred over a larger owner")
        << QPoint(60, 40) << QSize(500, 400) << QSize(300, 200) << true;
    QTest::newRow("over a smaller owner")
        << QPoint(200, 150) << QSize(150, 100) << QSize(320, 240) << true;
    // -1 stands for the right or bottom edge, and the test works out the position once it knows
    // the size of the owner's frame.
    QTest::newRow("owner at the bottom right: kept on screen")
        << QPoint(-1, -1) << QSize(200, 150) << QSize(400, 300) << true;
    QTest::newRow("owner at the top left: kept on screen")
        << QPoint(0, 0) << QSize(100, 80) << QSize(400, 300) << true;
    QTest::newRow("hidden owner: centred on the screen")
        << QPoint(0, 0) << QSize(100, 80) << QSize(400, 300) << false;
}

void TestPlacement::centreOverOwner()
{
    QFETCH(QPoint, ownerAt);
    QFETCH(QSize, ownerSize);
    QFETCH(QSize, dialogSize);
    QFETCH(bool, ownerShown);
    QWidget owner;
    owner.setFixedSize(ownerSize);
    // The available geometry leaves out task bars and panels, so "on screen" here means within the
    // usable area.
    const QRect area = owner.screen()->availableGeometry();
    if (ownerShown) {
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        // The frame is known only after the window has been exposed; before that its borders and
        // title bar may not be counted.
        const QSize frame = owner.frameGeometry().size();
        // QRect::right() is left + width - 1, so the 1 is added back to get the edge. With an area
        // from 0 to 1919 a frame 200 wide goes to 1920 - 200 = 1720.
        const QPoint at(
            ownerAt.x() < 0 ? area.right() + 1 - frame.width() : area.left() + ownerAt.x(),
            ownerAt.y() < 0 ? area.bottom() + 1 - frame.height() : area.top() + ownerAt.y());
        owner.move(at);
        // The window system may carry out a move later, and the dialog must not be placed by an
        // old position of the owner.
        QTRY_COMPARE(owner.frameGeometry().topLeft(), at);
    }

    QDialog dialog(&owner);
    dialog.setFixedSize(dialogSize);
    // Called before show(), when the size of the dialog's frame is not yet known, so the placement
    // has to hold for the frame it gets afterwards.
    ui::centreOverOwner(&dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect over = ownerShown ? owner.frameGeometry() : area;
    // Frame and client area differ once the borders are reported. Measuring earlier would give an
    // expected position without them.
    QTRY_VERIFY(dialog.frameGeometry() != dialog.geometry());
    const QRect frame = dialog.frameGeometry();
    const QPoint centred(over.x() + (over.width() - frame.width()) / 2,
                         over.y() + (over.height() - frame.height()) / 2);
    // Limits the centred position to the area. At the top left, an owner 100 wide and a dialog 400
    // wide give an offset of -150, which is raised to the left edge. The frame must fit the area,
    // or the bounds would cross.
    const QPoint expected(qBound(area.left(), centred.x(), area.right() + 1 - frame.width()),
                          qBound(area.top(), centred.y(), area.bottom() + 1 - frame.height()));
    QTRY_COMPARE(dialog.frameGeometry().topLeft(), expected);
    QVERIFY(area.contains(frame));
}

// Placed from its constructor before its layout gave it its size, and grown
// after it showed (a label filled in, a busy machine's late layout): the
// dialog is centred over its owner by the size it ends with.
void TestPlacement::centredOnceSizeIsFinal()
{
    QWidget owner;
    owner.setFixedSize(700, 500);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QDialog dialog(&owner);
    ui::centreOverOwner(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    // Ties the dialog to the size its layout asks for, so adding a widget later makes the window
    // itself grow.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* first = new QListView(&dialog);
    first->setFixedSize(300, 120);
    layout->addWidget(first);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const auto centred = [&] {
        // Integer halves may round differently for the two frames, so one pixel of difference is
        // allowed in each direction.
        const QPoint d = dialog.frameGeometry().center() - owner.frameGeometry().center();
        return qAbs(d.x()) <= 1 && qAbs(d.y()) <= 1;
    };
    QTRY_VERIFY(centred());
    auto* later = new QListView(&dialog);
    later->setFixedSize(500, 200);
    layout->addWidget(later);
    // Waits for the growth first. Otherwise centred() could be satisfied by the old, smaller
    // dialog.
    QTRY_VERIFY(dialog.frameGeometry().width() > 500);
    QTRY_VERIFY2(centred(), qPrintable(u"%1,%2 %3x%4"_qs.arg(dialog.frameGeometry().x())
                                           .arg(dialog.frameGeometry().y())
                                           .arg(dialog.frameGeometry().width())
                                           .arg(dialog.frameGeometry().height())));
    // Long after it came up (a label shown as the user types): it grows in
    // place instead of jumping under the user's eyes.
    QTest::qWait(3100);
    // Taken right before the third list is added, so that only the effect of this late growth is
    // compared.
    const QPoint corner = dialog.frameGeometry().topLeft();
    const int height = dialog.frameGeometry().height();
    auto* last = new QListView(&dialog);
    last->setFixedSize(500, 60);
    layout->addWidget(last);
    // The new list is 60 high, so a gain of more than 50 shows that it has been laid out. Only
    // then does an unchanged corner prove anything.
    QTRY_VERIFY(dialog.frameGeometry().height() > height + 50);
    QCOMPARE(dialog.frameGeometry().topLeft(), corner);
}

void TestPlacement::keepOnScreen_data()
{
    // The screens are part of the data, so the rows do not depend on the monitors of the machine
    // that runs them.
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QPoint>("wanted");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("expected");
    const QRect one(0, 0, 1024, 768);
    const QRect left(-1280, 0, 1280, 1024); // a second screen left of the first
    const QSize win(400, 300);
    const int far = -99999999;
    QTest::newRow("on screen: as wanted") << QList{one} << QPoint(37, 21) << win << QPoint(37, 21);
    // 1024 - 400 = 624 and 768 - 300 = 468 are the largest position that still fits. It is kept,
    // and the next row is pulled back to it.
    QTest::newRow("a corner exactly") << QList{one} << QPoint(624, 468) << win << QPoint(624, 468);
    QTest::newRow("past the right and bottom")
        << QList{one} << QPoint(99999, 88888) << win << QPoint(624, 468);
    QTest::newRow("title bar above the top")
        << QList{one} << QPoint(10, -20) << win << QPoint(10, 0);
    QTest::newRow("left edge off") << QList{one} << QPoint(-50, 30) << win << QPoint(0, 30);
    QTest::newRow("far off up and left") << QList{one} << QPoint(far, far) << win << QPoint(0, 0);
    // A frame that cannot fit is aligned at the top left, which keeps its title bar reachable.
    QTest::newRow("frame wider and taller than the screen")
        << QList{one} << QPoint(-30, -30) << QSize(1500, 900) << QPoint(0, 0);
    QTest::newRow("on the left screen: as wanted")
        << QList{one, left} << QPoint(-900, 100) << win << QPoint(-900, 100);
    // The frame spans -100 to 300: 100 wide on the left screen and 300 on the first, so it moves
    // to x = 0. In the next row the shares are reversed, and its right edge is put at 0, giving x
    // = -400.
    QTest::newRow("across two screens: the one it overlaps most")
        << QList{one, left} << QPoint(-100, 100) << win << QPoint(0, 100);
    QTest::newRow("mostly on the left screen")
        << QList{one, left} << QPoint(-300, 100) << win << QPoint(-400, 100);
    QTest::newRow("far left: the nearest screen")
        << QList{one, left} << QPoint(far, 50) << win << QPoint(-1280, 50);
    QTest::newRow("below the short screen: the nearest")
        << QList{one, left} << QPoint(300, 5000) << win << QPoint(300, 468);
    // Without a screen there is nothing to fit into, and the wanted position comes back unchanged.
    QTest::newRow("no screens") << QList<QRect>{} << QPoint(far, 7) << win << QPoint(far, 7);
}

void TestPlacement::keepOnScreen()
{
    QFETCH(QList<QRect>, screens);
    QFETCH(QPoint, wanted);
    QFETCH(QSize, frame);
    QFETCH(QPoint, expected);
    QCOMPARE(ui::keepOnScreen(wanted, frame, screens), expected);
}

QBE_UI_TEST_MAIN(TestPlacement)
#include "tst_placement.moc"
