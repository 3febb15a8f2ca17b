/*
 * Checks SelectionGeometry, which turns a press point and later drag points into a normalised
 * rectangle, and its static inDesktop mapping from overlay into desktop coordinates. Each test
 * uses a fresh object, calls begin before any dragTo and compares rect() with exact QRectF values.
 */
#include "monitor/SelectionGeometry.h"

#include <QTest>

// Needed so TopLeftRect can be a data column and be fetched by QFETCH.
Q_DECLARE_METATYPE(TopLeftRect)

class SelectionGeometryTest : public QObject
{
    Q_OBJECT

private slots:
    void clickWithoutDragIsZeroSizeAtThePoint();
    void dragInEitherDirectionGivesTheSameRect_data();
    void dragInEitherDirectionGivesTheSameRect();
    void pressStartsAFreshSelection();
    void inDesktop_data();
    void inDesktop();
};

void SelectionGeometryTest::clickWithoutDragIsZeroSizeAtThePoint()
{
    SelectionGeometry selection;
    selection.begin(QPointF(312.5, 40));
    QCOMPARE(selection.rect(), QRectF(312.5, 40, 0, 0));
    // A drag back onto the start point keeps it so.
    selection.dragTo(QPointF(312.5, 40));
    QCOMPARE(selection.rect(), QRectF(312.5, 40, 0, 0));
}

void SelectionGeometryTest::dragInEitherDirectionGivesTheSameRect_data()
{
    QTest::addColumn<QPointF>("a");
    QTest::addColumn<QPointF>("b");
    QTest::addColumn<QRectF>("expected");

    QTest::newRow("down-right") << QPointF(10, 20) << QPointF(110, 70) << QRectF(10, 20, 100, 50);
    // Worked: from 110,20 to 10,70 the smaller coordinates, 10,20, become the corner and the
    // differences, 100 and 50, the size.
    QTest::newRow("down-left") << QPointF(110, 20) << QPointF(10, 70) << QRectF(10, 20, 100, 50);
    QTest::newRow("flat") << QPointF(10, 20) << QPointF(110, 20) << QRectF(10, 20, 100, 0);
    QTest::newRow("upright") << QPointF(10, 20) << QPointF(10, 90) << QRectF(10, 20, 0, 70);
    // Drags are not clipped to the overlay.
    QTest::newRow("beyond the top-left") << QPointF(30, 40) << QPointF(-20, -60) << QRectF(-20, -60, 50, 100);
}

void SelectionGeometryTest::dragInEitherDirectionGivesTheSameRect()
{
    QFETCH(QPointF, a);
    QFETCH(QPointF, b);
    QFETCH(QRectF, expected);

    // The forward drag passes a midpoint first: only the last dragTo counts, and the start stays
    // fixed.
    SelectionGeometry forward;
    forward.begin(a);
    forward.dragTo((a + b) / 2);
    forward.dragTo(b);
    SelectionGeometry backward;
    backward.begin(b);
    backward.dragTo(a);

    QCOMPARE(forward.rect(), expected);
    QCOMPARE(backward.rect(), expected);
    // The static normalized must agree with the object built by a drag.
    QCOMPARE(SelectionGeometry::normalized(a, b), expected);
}

void SelectionGeometryTest::pressStartsAFreshSelection()
{
    SelectionGeometry selection;
    selection.begin(QPointF(0, 0));
    selection.dragTo(QPointF(500, 500));
    // begin discards the earlier drag, so dragging to 30,80 measures from 40,50: x 30, width 10,
    // height 30.
    selection.begin(QPointF(40, 50));
    QCOMPARE(selection.rect(), QRectF(40, 50, 0, 0));
    selection.dragTo(QPointF(30, 80));
    QCOMPARE(selection.rect(), QRectF(30, 50, 10, 30));
}

void SelectionGeometryTest::inDesktop_data()
{
    QTest::addColumn<QRectF>("inOverlay");
    QTest::addColumn<QRectF>("overlayFrame");
    QTest::addColumn<TopLeftRect>("expected");

    QTest::newRow("primary at the origin")
        << QRectF(100, 200, 300, 50) << QRectF(0, 0, 1920, 1080) << TopLeftRect{100, 200, 300, 50};
    // The overlay's frame origin is added: 100,200 on a frame at 1280,0 becomes 1380,200.
    QTest::newRow("right of the primary")
        << QRectF(100, 200, 300, 50) << QRectF(1280, 0, 1400, 900) << TopLeftRect{1380, 200, 300, 50};
    // Top edges that differ: the screen's own y offset counts.
    QTest::newRow("lower top edge")
        << QRectF(100, 200, 300, 50) << QRectF(1280, 100, 1400, 900) << TopLeftRect{1380, 300, 300, 50};
    // Negative origins add the same way: -1024+10 = -1014 and -200+20 = -180.
    QTest::newRow("left of and above the primary")
        << QRectF(10, 20, 30, 40) << QRectF(-1024, -200, 1024, 768) << TopLeftRect{-1014, -180, 30, 40};
    // A zero size survives; the rect is only moved.
    QTest::newRow("zero size") << QRectF(5, 6, 0, 0) << QRectF(1280, 0, 1400, 900) << TopLeftRect{1285, 6, 0, 0};
}

void SelectionGeometryTest::inDesktop()
{
    QFETCH(QRectF, inOverlay);
    QFETCH(QRectF, overlayFrame);
    QFETCH(TopLeftRect, expected);
    QCOMPARE(SelectionGeometry::inDesktop(inOverlay, overlayFrame), expected);
}

QTEST_GUILESS_MAIN(SelectionGeometryTest)
#include "SelectionGeometryTest.moc"
