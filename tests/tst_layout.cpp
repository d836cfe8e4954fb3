// The arithmetic behind the main window's layout, without a window: how the
// banner is tiled across the strip and where a child window is centred.
#include "mainwindow/BannerLayout.h"
#include "ui/CentredTopLeft.h"

#include <QPointF>
#include <QSizeF>
#include <QTest>

// Checks the banner tiling and window centring arithmetic as pure functions of sizes in twips.
class TestLayout : public QObject
{
    Q_OBJECT

private slots:
    void bannerLayout_data();
    void bannerLayout();
    void bannerEndKeepsItsScale_data();
    void bannerEndKeepsItsScale();
    void centring_data();
    void centring();
};

void TestLayout::bannerLayout_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("slices");
    QTest::addColumn<double>("firstSlice");
    QTest::addColumn<double>("lastSlice");
    QTest::addColumn<double>("endLeft");

    // The expected values follow endLeft = width − 4000, with 300-twip slices from 9150 placed
    // only while a slice starts before endLeft. For 13450, endLeft is 9450 and a second slice
    // would start at 9450, so there is one slice. For 13451 there are two. At very large widths
    // the slices stop at 10000, the last starting at 9150 + 300 × 9999.
    QTest::newRow("narrower than the banner") << 6000.0 << 0 << 0.0 << 0.0 << 2000.0;
    QTest::newRow("13150: no slice") << 13150.0 << 0 << 0.0 << 0.0 << 9150.0;
    QTest::newRow("13151: one slice") << 13151.0 << 1 << 9150.0 << 9150.0 << 9151.0;
    QTest::newRow("13450: still one slice") << 13450.0 << 1 << 9150.0 << 9150.0 << 9450.0;
    QTest::newRow("13451: two slices") << 13451.0 << 2 << 9150.0 << 9450.0 << 9451.0;
    QTest::newRow("19200 twips") << 19200.0 << 21 << 9150.0 << 15150.0 << 15200.0;
    QTest::newRow("very wide: 10000 slices") << 1e9 << 10000 << 9150.0 << 8850.0 + 300.0 * 10000 << 1e9 - 4000;
}

void TestLayout::bannerLayout()
{
    QFETCH(double, width);
    QFETCH(int, slices);
    QFETCH(double, firstSlice);
    QFETCH(double, lastSlice);
    QFETCH(double, endLeft);

    const BannerLayout layout = BannerLayout::forWidth(width);
    QCOMPARE(layout.sliceLefts.size(), slices);
    if (slices > 0) {
        QCOMPARE(layout.sliceLefts.first(), firstSlice);
        QCOMPARE(layout.sliceLefts.last(), lastSlice);
        // Slices are contiguous, each one starting 300 twips after the previous one.
        for (qsizetype i = 1; i < layout.sliceLefts.size(); ++i)
            QCOMPARE(layout.sliceLefts.at(i) - layout.sliceLefts.at(i - 1), 300.0);
    }
    QCOMPARE(layout.endLeft, endLeft);
}

void TestLayout::centring_data()
{
    QTest::addColumn<QSizeF>("window");
    QTest::addColumn<QSizeF>("client");
    QTest::addColumn<QPointF>("topLeft");

    // Each axis gets (client − window) / 2. For 3000 in 9000 that gives 3000. A larger window
    // gives a negative offset, and an odd difference keeps its half, as 5999 / 2 = 2999.5.
    QTest::newRow("3000 in 9000") << QSizeF(3000, 2000) << QSizeF(9000, 8000) << QPointF(3000, 3000);
    QTest::newRow("fits exactly") << QSizeF(9000, 8000) << QSizeF(9000, 8000) << QPointF(0, 0);
    QTest::newRow("wider and taller than the client")
        << QSizeF(10000, 9000) << QSizeF(9000, 8000) << QPointF(-500, -500);
    QTest::newRow("wider only") << QSizeF(9600, 2000) << QSizeF(9000, 8000) << QPointF(-300, 3000);
    QTest::newRow("taller only") << QSizeF(3000, 8400) << QSizeF(9000, 8000) << QPointF(3000, -200);
    QTest::newRow("odd difference keeps the half")
        << QSizeF(3001, 2001) << QSizeF(9000, 8000) << QPointF(2999.5, 2999.5);
}

void TestLayout::centring()
{
    QFETCH(QSizeF, window);
    QFETCH(QSizeF, client);
    QFETCH(QPointF, topLeft);
    QCOMPARE(centredTopLeft(window, client), topLeft);
}

void TestLayout::bannerEndKeepsItsScale_data()
{
    QTest::addColumn<double>("bitmapWidthTwips");
    QTest::addColumn<double>("drawnTwips");

    // The copy maps the bitmap's whole width onto 4000 twips; only the part
    // from the slice (8850) to the edge exists.
    QTest::newRow("our banner, 1028 pixels") << 15420.0 << (15420.0 - 8850.0) * 4000.0 / 15420.0;
    QTest::newRow("twice as wide") << 30840.0 << (30840.0 - 8850.0) * 4000.0 / 30840.0;
    QTest::newRow("ends at the slice: nothing") << 8850.0 << 0.0;
    QTest::newRow("narrower than the slice: nothing") << 6000.0 << 0.0;
}

void TestLayout::bannerEndKeepsItsScale()
{
    QFETCH(double, bitmapWidthTwips);
    QFETCH(double, drawnTwips);
    QCOMPARE(BannerLayout::endDrawnWidth(bitmapWidthTwips), drawnTwips);
    // Whatever the bitmap width, the drawn end stays narrower than the space reserved for it.
    QVERIFY(BannerLayout::endDrawnWidth(bitmapWidthTwips) < BannerLayout::endWidth);
}

// No QApplication is needed, since nothing here opens a window.
QTEST_GUILESS_MAIN(TestLayout)
#include "tst_layout.moc"
