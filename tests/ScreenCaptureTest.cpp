/*
 * Captures a QuadrantWindow shown at m_windowFrame and compares the result with the window's
 * expected pixels. It also checks that refused rectangles throw ImageDiffError and that the two
 * X11ScreenGrabber transports return identical images. initTestCase must run first, because every
 * capture test reads the window it shows. The two member grabbers live across all rows, so the
 * order of the shared-memory rows matters.
 */
#include "QuadrantWindow.h"

#include "monitor/ImageDiffError.h"
#include "monitor/ScreenCapture.h"
#include "platform/Screen.h"
#include "platform/x11/X11ScreenGrabber.h"

#include <QTest>

#include <memory>

using Transport = X11ScreenGrabber::Transport;

// Captures on one 1920x1080 screen at pixel ratio 1.
class ScreenCaptureTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void capturesTheAreaPixelExact_data();
    void capturesTheAreaPixelExact();
    void refusedRectanglesThrow_data();
    void refusedRectanglesThrow();
    void sharedMemoryAndGetImageAgree_data();
    void sharedMemoryAndGetImageAgree();
    void grabberRefusesAreasOffTheDesktop_data();
    void grabberRefusesAreasOffTheDesktop();
    void grabberWithoutServerFails();

private:
    // The window's global frame, from which the rows pick areas. For example, 539,359 is its
    // bottom-right pixel (300+240-1, 200+160-1).
    const QRect m_windowFrame{300, 200, 240, 160};
    std::unique_ptr<QuadrantWindow> m_window;
    // Long-lived grabbers: sharedMemoryAndGetImageAgree relies on the shared one keeping its
    // segment from row to row.
    X11ScreenGrabber m_shared{Transport::sharedMemoryWhereOffered};
    X11ScreenGrabber m_plain{Transport::plainGetImage};
};

// Lets tests pass integer QRects by converting them to TopLeftRect through fromRectF.
static QImage capture(const QRect &area, ScreenGrabber &grabber)
{
    return captureScreenshot(TopLeftRect::fromRectF(area), grabber);
}

void ScreenCaptureTest::initTestCase()
{
    m_window = std::make_unique<QuadrantWindow>(m_windowFrame);
    QVERIFY(m_window->showAndWait());
    // Exposed is not yet painted: wait until the server shows the colours.
    QTRY_COMPARE(capture(m_windowFrame, m_shared), m_window->expectedCapture(m_windowFrame, 1));
}

void ScreenCaptureTest::capturesTheAreaPixelExact_data()
{
    QTest::addColumn<QRect>("area");
    QTest::newRow("whole window") << m_windowFrame;
    QTest::newRow("across all four quadrants") << QRect(331, 227, 150, 101);
    QTest::newRow("one pixel") << QRect(539, 359, 1, 1);
}

void ScreenCaptureTest::capturesTheAreaPixelExact()
{
    QFETCH(QRect, area);
    // Uses the default grabber from ScreenGrabber::create instead of the members, so that path is
    // covered too.
    const auto grabber = ScreenGrabber::create();
    const QImage image = capture(area, *grabber);
    // At pixel ratio 1 the device-independent size equals the area in pixels, for example 150x101
    // for the quadrant-crossing row.
    QCOMPARE(image.deviceIndependentSize(), QSizeF(area.size()));
    QCOMPARE(image, m_window->expectedCapture(area, 1));
}

void ScreenCaptureTest::refusedRectanglesThrow_data()
{
    QTest::addColumn<TopLeftRect>("rect");
    QTest::newRow("zero width") << TopLeftRect{300, 200, 0, 100};
    QTest::newRow("zero height") << TopLeftRect{300, 200, 100, 0};
    QTest::newRow("negative width") << TopLeftRect{300, 200, -100, 100};
    QTest::newRow("wholly outside every screen") << TopLeftRect{5000, 5000, 100, 100};
    // 1900+100 reaches 2000, past the 1920-wide screen, so an area only partly outside is refused
    // as well.
    QTest::newRow("reaching beyond the desktop") << TopLeftRect{1900, 1000, 100, 100};
}

void ScreenCaptureTest::refusedRectanglesThrow()
{
    QFETCH(TopLeftRect, rect);
    try {
        captureScreenshot(rect, m_shared);
        QFAIL("no failure reported");
    } catch (ImageDiffError error) {
        QCOMPARE(error, ImageDiffError::failedToCreateScreenshot);
    }
}

// The rows run in order on the same two grabbers, so the shared segment grows,
// is reused for smaller areas and grows again.
void ScreenCaptureTest::sharedMemoryAndGetImageAgree_data()
{
    QTest::addColumn<QRect>("area");
    QTest::newRow("small") << QRect(310, 210, 10, 10);
    QTest::newRow("larger grows the segment") << m_windowFrame;
    QTest::newRow("smaller again, odd sizes") << QRect(401, 251, 77, 33);
    QTest::newRow("whole screen") << QRect(0, 0, 1920, 1080);
}

void ScreenCaptureTest::sharedMemoryAndGetImageAgree()
{
    QFETCH(QRect, area);
    const QImage shared = m_shared.grab(area);
    // Without real shared memory the comparison below would pit GetImage against itself.
    QVERIFY(m_shared.usesSharedMemory());
    QVERIFY(!m_plain.usesSharedMemory());
    QVERIFY(!shared.isNull());
    QCOMPARE(shared.size(), area.size());
    QCOMPARE(shared.format(), QImage::Format_RGB32);
    // The plain transport is the reference: both must give the same RGB32 pixels for every area
    // size.
    QCOMPARE(m_plain.grab(area), shared);
}

void ScreenCaptureTest::grabberRefusesAreasOffTheDesktop_data()
{
    QTest::addColumn<bool>("plainGetImage");
    QTest::addColumn<QRect>("area");
    // Each case runs once per transport. The lambda prefixes the row name and fills the
    // plainGetImage column, so only the area is left to stream.
    for (const bool plain : {false, true}) {
        const char *transport = plain ? "plain" : "shared";
        const auto row = [&](const char *what) -> QTestData & {
            return QTest::addRow("%s: %s", transport, what) << plain;
        };
        // 1900+40 = 1940 exceeds the 1920 width; the next row's 1075+10 exceeds the 1080 height.
        row("past the right edge") << QRect(1900, 0, 40, 10);
        row("past the bottom edge") << QRect(0, 1075, 10, 10);
        row("negative origin") << QRect(-5, 0, 10, 10);
        // 65636 would wrap to 100 in the 16-bit request field.
        row("origin beyond 16 bits") << QRect(65636, 100, 10, 10);
        row("empty") << QRect(10, 10, 0, 10);
    }
}

void ScreenCaptureTest::grabberRefusesAreasOffTheDesktop()
{
    QFETCH(bool, plainGetImage);
    QFETCH(QRect, area);
    X11ScreenGrabber grabber(plainGetImage ? Transport::plainGetImage : Transport::sharedMemoryWhereOffered);
    // grab signals a refusal with a null image, whereas captureScreenshot throws.
    QVERIFY(grabber.grab(area).isNull());
    // The connection survives the refusal.
    QVERIFY(!grabber.grab(QRect(0, 0, 8, 8)).isNull());
}

void ScreenCaptureTest::grabberWithoutServerFails()
{
    const QByteArray display = qgetenv("DISPLAY");
    // Only the construction sees the changed DISPLAY. It is restored before any grab, so later
    // tests still reach the real server.
    qputenv("DISPLAY", ":32000");
    X11ScreenGrabber grabber;
    qputenv("DISPLAY", display);
    QVERIFY(grabber.grab(QRect(0, 0, 8, 8)).isNull());
    // A grabber with no connection yields a null image from grab but an ImageDiffError from
    // captureScreenshot.
    QVERIFY_THROWS_EXCEPTION(ImageDiffError, capture(m_windowFrame, grabber));
}

QTEST_MAIN(ScreenCaptureTest)
#include "ScreenCaptureTest.moc"
