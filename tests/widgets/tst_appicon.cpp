// The program's icon: drawn from its resource at the sizes asked for.

#include "widgets/AppIcon.h"

#include <QImage>
#include <QTest>

class TestAppIcon : public QObject
{
    Q_OBJECT

private slots:
    void pixmap_data();
    void pixmap();
    void iconHasEverySize();
};

void TestAppIcon::pixmap_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("menu") << 16;
    QTest::newRow("About window") << 124;
}

void TestAppIcon::pixmap()
{
    QFETCH(int, size);
    const QImage image = qb::appPixmap(size).toImage();
    QCOMPARE(image.size(), QSize(size, size));
    // Transparent corners outside the rounded square, an opaque face inside it.
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(image.pixelColor(size / 4, size / 2).alpha(), 255);
}

void TestAppIcon::iconHasEverySize()
{
    const QIcon icon = qb::appIcon();
    QVERIFY(!icon.isNull());
    for (const int size : {16, 32, 48, 256})
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
                 qPrintable(QString::number(size)));
}

QTEST_MAIN(TestAppIcon)
#include "tst_appicon.moc"
