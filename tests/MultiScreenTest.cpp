/*
 * Checks Screen and ScreenGrabber on two monitors. It covers the screen count, which screen counts
 * as main, capturing an area on either monitor, frames looked up by screen number, and the
 * combined frame of all screens. initTestCase reads the primary screen's pixel ratio and derives
 * the frames that the later tests compare against. Each frame is scaled for a ratio of 2.
 */
#include "QuadrantWindow.h"

#include "platform/Screen.h"
#include "platform/ScreenGrabber.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

// Runs on two monitors side by side: DUMMY0 1280x1024 at 0,0 (primary) and
// DUMMY1 1400x900 at 1280,0; once as they are and once with QT_SCALE_FACTOR=2.
class MultiScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mainFollowsTheFocusedWindow();
    void capturesTheAreaOnEitherMonitor_data();
    void capturesTheAreaOnEitherMonitor();
    void framesByNumber();
    void multiScreenFrame();

private:
    qreal m_ratio = 1;
    QList<QRectF> m_expectedFrames;
};

void MultiScreenTest::initTestCase()
{
    QCOMPARE(Screen::screens().size(), 2);
    m_ratio = Screen::primary()->devicePixelRatio();
    // The ratio must match QT_SCALE_FACTOR, which is read as "1" when unset.
    QCOMPARE(m_ratio, qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
    // Qt scales each screen's size but keeps its native top-left corner.
    if (m_ratio == 2)
        m_expectedFrames = {QRectF(0, 0, 640, 512), QRectF(1280, 0, 700, 450)};
    else
        m_expectedFrames = {QRectF(0, 0, 1280, 1024), QRectF(1280, 0, 1400, 900)};
}

void MultiScreenTest::mainFollowsTheFocusedWindow()
{
    QCOMPARE(QGuiApplication::focusWindow(), nullptr);
    // With no focused window, the main screen falls back to the primary one.
    QCOMPARE(Screen::main()->number(), Screen::primary()->number());

    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // The window sits 50 points inside the second monitor's frame and lies wholly on that monitor.
    window.setGeometry(QRectF(m_expectedFrames[1].topLeft() + QPointF(50, 50), QSizeF(100, 100)).toRect());
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Screen numbers start at 1: the second monitor is 2, while the primary stays 1.
    QCOMPARE(Screen::main()->number(), 2u);
    QCOMPARE(Screen::main()->frame(), m_expectedFrames[1]);
    QCOMPARE(Screen::primary()->number(), 1u);
}

void MultiScreenTest::capturesTheAreaOnEitherMonitor_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<QMargins>("inset"); // of the captured area within the window
    QTest::newRow("first monitor, whole window") << 0 << QMargins();
    QTest::newRow("second monitor, whole window") << 1 << QMargins();
    // Example: inside a 200x100 window this area is 166x84, so the area's edges do not line up
    // with the window's quadrant borders.
    QTest::newRow("second monitor, across the quadrants") << 1 << QMargins(13, 7, 21, 9);
}

void MultiScreenTest::capturesTheAreaOnEitherMonitor()
{
    QFETCH(int, screen);
    QFETCH(QMargins, inset);
    const QRect windowFrame(m_expectedFrames[screen].topLeft().toPoint() + QPoint(100, 60), QSize(200, 100));
    QuadrantWindow window(windowFrame);
    QVERIFY(window.showAndWait());
    const QRect area = windowFrame - inset;
    const auto grabber = ScreenGrabber::create();

    // The window's pixels may reach the screen after it is exposed, so the capture is retried
    // until it matches.
    QTRY_COMPARE(Screen::screenshot(TopLeftRect::fromRectF(area), *grabber),
                 window.expectedCapture(area, m_ratio));
    const QImage image = Screen::screenshot(TopLeftRect::fromRectF(area), *grabber);
    QCOMPARE(image.deviceIndependentSize(), QSizeF(area.size()));
    // At ratio 2, a 200x100 area gives a 400x200 pixel image that still measures 200x100 in
    // points.
    QCOMPARE(image.size(), area.size() * m_ratio);
    QCOMPARE(image.devicePixelRatio(), m_ratio);
}

void MultiScreenTest::framesByNumber()
{
    for (quint32 number = 1; number <= 2; ++number)
        QCOMPARE(Screen::getFrameForScreen(number), m_expectedFrames[number - 1]);
    // Numbers outside 1..2, including 0, have no frame.
    QCOMPARE(Screen::getFrameForScreen(0), std::nullopt);
    QCOMPARE(Screen::getFrameForScreen(3), std::nullopt);
}

void MultiScreenTest::multiScreenFrame()
{
    // Scaled, the two frames no longer touch (640 against 1280).
    const auto expected = m_ratio == 2 ? std::nullopt : std::optional(QRectF(0, 0, 2680, 1024));
    // Unscaled, the frames join into 1280 + 1400 = 2680 points wide, and the taller monitor sets
    // the height of 1024.
    QCOMPARE(Screen::getFrameForMultiScreen(), expected);
}

QTEST_MAIN(MultiScreenTest)
#include "MultiScreenTest.moc"
