/*
 * Pure geometry checks of ScreenLayout, run without an application object. combinedFrame joins
 * screen frames into one rectangle, indexOfFrameHolding picks the screen for a rectangle, and
 * toDevicePixels maps a logical rectangle into device pixels. Most rows use dualFrames, two
 * screens side by side with a shorter second one. The combinedFrame rows expect the result to span
 * both widths, to end at the lower bottom edge and to be as tall as the taller screen.
 */
#include "platform/ScreenLayout.h"

#include <QTest>

using Frames = QList<QRectF>;

class ScreenLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void combinedFrame_data();
    void combinedFrame();
    void indexOfFrameHolding_data();
    void indexOfFrameHolding();
    void toDevicePixels_data();
    void toDevicePixels();
};

// Two monitors side by side as the test server has them.
static const Frames dualFrames{QRectF(0, 0, 1280, 1024), QRectF(1280, 0, 1400, 900)};

void ScreenLayoutTest::combinedFrame_data()
{
    QTest::addColumn<Frames>("frames");
    QTest::addColumn<bool>("hasMain");
    QTest::addColumn<QRectF>("mainFrame");
    QTest::addColumn<bool>("combines");
    QTest::addColumn<QRectF>("expected");

    const QRectF main(0, 0, 1920, 1080);
    // A lone screen comes back as the given main frame; without a main frame (next row) nothing
    // combines.
    QTest::newRow("one screen is the main frame") << Frames{main} << true << main << true << main;
    QTest::newRow("one screen, no main") << Frames{main} << false << QRectF() << false << QRectF();
    // An empty list gives nothing even when a main frame is given.
    QTest::newRow("no screen") << Frames{} << true << main << false << QRectF();
    // Stands on the lower bottom edge, so the top 20 points of the first
    // screen stay outside.
    QTest::newRow("bottom edges differ") << Frames{QRectF(0, 0, 100, 100), QRectF(100, 70, 100, 50)} << true
                                         << main << true << QRectF(0, 20, 200, 100);
    // Worked: the bottoms are 100 and 150, so the result ends at 150 and is 100 tall (the taller
    // screen), which puts its top at y 50.
    QTest::newRow("taller second screen lower down")
        << Frames{QRectF(0, 0, 100, 100), QRectF(100, 50, 100, 100)} << true << main << true
        << QRectF(0, 50, 200, 100);
    // Widths 1280+1400 give 2680; the bottoms are 1024 and 900, so the result runs from y 0 with
    // the taller 1024.
    QTest::newRow("tops aligned") << dualFrames << true << main << true << QRectF(0, 0, 2680, 1024);
    QTest::newRow("without a main screen too") << dualFrames << false << QRectF() << true
                                               << QRectF(0, 0, 2680, 1024);
    // Order counts: the second frame must lie to the right of the first.
    QTest::newRow("second on the left") << Frames{QRectF(100, 0, 100, 100), QRectF(0, 0, 100, 100)} << true << main
                                        << false << QRectF();
    // The edges must meet exactly; half a point of gap, or of overlap in the next row, is refused.
    QTest::newRow("tiny gap") << Frames{QRectF(0, 0, 100, 100), QRectF(100.5, 0, 100, 100)} << true << main
                              << false << QRectF();
    QTest::newRow("tiny overlap") << Frames{QRectF(0, 0, 100, 100), QRectF(99.5, 0, 100, 100)} << true << main
                                  << false << QRectF();
    // Only horizontal neighbours combine, and three in a row (below) are refused too.
    QTest::newRow("stacked") << Frames{QRectF(0, 0, 100, 100), QRectF(0, 100, 100, 100)} << true << main << false
                             << QRectF();
    QTest::newRow("three in a row")
        << Frames{QRectF(0, 0, 100, 100), QRectF(100, 0, 100, 100), QRectF(200, 0, 100, 100)} << true << main
        << false << QRectF();
}

void ScreenLayoutTest::combinedFrame()
{
    QFETCH(Frames, frames);
    QFETCH(bool, hasMain);
    QFETCH(QRectF, mainFrame);
    QFETCH(bool, combines);
    QFETCH(QRectF, expected);

    // nullopt stands for no main screen; the mainFrame column is ignored then.
    const auto combined = ScreenLayout::combinedFrame(frames, hasMain ? std::optional(mainFrame) : std::nullopt);
    QCOMPARE(combined.has_value(), combines);
    if (combines)
        QCOMPARE(*combined, expected);
}

void ScreenLayoutTest::indexOfFrameHolding_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<int>("expected"); // -1: none

    QTest::newRow("on the first") << QRectF(100, 100, 200, 100) << 0;
    QTest::newRow("on the second") << QRectF(1400, 100, 200, 100) << 1;
    // This rect spans x 1200 to 1400, so its centre at 1300 lies past 1280 on the second screen.
    // The next row's centre at 1200 lies on the first.
    QTest::newRow("across, centre on the second") << QRectF(1200, 100, 200, 100) << 1;
    QTest::newRow("across, centre on the first") << QRectF(1100, 100, 200, 100) << 0;
    // A centre at exactly x 1280 sits on the shared edge and is expected on the second screen.
    QTest::newRow("centre on the shared edge") << QRectF(1180, 100, 200, 100) << 1;
    // The centre y of 930 is below the second screen's 900, yet the rect overlaps that screen and
    // the row still expects it. The next row, overlapping no screen, expects none.
    QTest::newRow("centre below the shorter screen") << QRectF(1300, 880, 100, 100) << 1;
    QTest::newRow("wholly below the shorter screen") << QRectF(1500, 950, 10, 10) << -1;
    QTest::newRow("right of every screen") << QRectF(3000, 0, 10, 10) << -1;
    // x 2680 is the right edge itself: a rect only touching it is on no screen.
    QTest::newRow("touching the right edge only") << QRectF(2680, 0, 10, 10) << -1;
}

void ScreenLayoutTest::indexOfFrameHolding()
{
    QFETCH(QRectF, rect);
    QFETCH(int, expected);

    const auto index = ScreenLayout::indexOfFrameHolding(rect, dualFrames);
    // value_or(-1) maps nullopt onto the table's -1.
    QCOMPARE(index.value_or(-1), expected);
}

void ScreenLayoutTest::toDevicePixels_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QRectF>("screenFrame");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QRect>("expected");

    QTest::newRow("ratio 1") << QRectF(1400, 100, 200, 100) << dualFrames[1] << 1.0 << QRect(1400, 100, 200, 100);
    // Both the offset within the screen and the size are doubled: 10,20 becomes 20,40 and 200x100
    // becomes 400x200.
    QTest::newRow("ratio 2 at the origin") << QRectF(10, 20, 200, 100) << QRectF(0, 0, 640, 512) << 2.0
                                           << QRect(20, 40, 400, 200);
    // Qt keeps the second screen at its native x of 1280 and halves only its size.
    QTest::newRow("ratio 2 on the second screen")
        << QRectF(1400, 100, 200, 100) << QRectF(1280, 0, 700, 450) << 2.0 << QRect(1520, 200, 400, 200);
    // Worked: the edges 1 and 4 become 1.5 and 6, and 1.5 rounds to 2, giving x 2 with width 4; y
    // behaves the same.
    QTest::newRow("ratio 1.5 rounds the edges") << QRectF(1, 1, 3, 3) << QRectF(0, 0, 1280, 720) << 1.5
                                                << QRect(2, 2, 4, 4);
}

void ScreenLayoutTest::toDevicePixels()
{
    QFETCH(QRectF, rect);
    QFETCH(QRectF, screenFrame);
    QFETCH(qreal, ratio);
    QFETCH(QRect, expected);

    QCOMPARE(ScreenLayout::toDevicePixels(rect, screenFrame, ratio), expected);
}

// No QGuiApplication is created, so none of these functions may need one.
QTEST_APPLESS_MAIN(ScreenLayoutTest)
#include "ScreenLayoutTest.moc"
