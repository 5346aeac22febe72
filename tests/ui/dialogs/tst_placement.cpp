// Placing a window's frame: a dialog centred over its owner, kept on screen.

#include "UiTestSupport.h"

#include "ui/dialogs/Placement.h"

#include <QDialog>
#include <QScreen>

using namespace qb;
using namespace qb::test;

class TestPlacement : public QObject
{
    Q_OBJECT

private slots:
    void centreOverOwner_data();
    void centreOverOwner();
};

void TestPlacement::centreOverOwner_data()
{
    // The owner's frame, as offsets from the screen's corners: 'l'eft/'t'op or
    // 'r'ight/'b'ottom edge.
    QTest::addColumn<QPoint>("ownerAt");
    QTest::addColumn<QSize>("ownerSize");
    QTest::addColumn<QSize>("dialogSize");
    QTest::addColumn<bool>("ownerShown");
    QTest::newRow("centred over a larger owner")
        << QPoint(60, 40) << QSize(500, 400) << QSize(300, 200) << true;
    QTest::newRow("over a smaller owner")
        << QPoint(200, 150) << QSize(150, 100) << QSize(320, 240) << true;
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
    const QRect area = owner.screen()->availableGeometry();
    if (ownerShown) {
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        const QSize frame = owner.frameGeometry().size();
        owner.move(ownerAt.x() < 0 ? area.right() + 1 - frame.width() : area.left() + ownerAt.x(),
                   ownerAt.y() < 0 ? area.bottom() + 1 - frame.height() : area.top() + ownerAt.y());
        QTRY_COMPARE(owner.frameGeometry().size(), frame);
    }

    QDialog dialog(&owner);
    dialog.setFixedSize(dialogSize);
    ui::centreOverOwner(&dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect over = ownerShown ? owner.frameGeometry() : area;
    QTRY_VERIFY(dialog.frameGeometry() != dialog.geometry());
    const QRect frame = dialog.frameGeometry();
    const QPoint centred(over.x() + (over.width() - frame.width()) / 2,
                         over.y() + (over.height() - frame.height()) / 2);
    const QPoint expected(qBound(area.left(), centred.x(), area.right() + 1 - frame.width()),
                          qBound(area.top(), centred.y(), area.bottom() + 1 - frame.height()));
    QTRY_COMPARE(dialog.frameGeometry().topLeft(), expected);
    QVERIFY(area.contains(frame));
}

QBE_UI_TEST_MAIN(TestPlacement)
#include "tst_placement.moc"
