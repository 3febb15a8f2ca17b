#include "monitor/ImageDiffError.h"
#include "monitor/ScreenCapture.h"
#include "platform/Screen.h"
#include "platform/ScreenGrabber.h"
#include "platform/wayland/RestoreTokenStore.h"

#include <QFile>
#include <QScopeGuard>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace {

// A full-screen client on one output, painted in four flat colours, so a
// capture of any part of that output can be checked pixel for pixel.
class QuadrantScreen : public QWidget
{
public:
    explicit QuadrantScreen(QScreen *screen)
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        create();
        windowHandle()->setScreen(screen);
        showFullScreen();
    }

    QRect frame() const { return screen()->geometry(); }

    // Paints the top-left quadrant in `colour` from now on.
    void setTopLeft(const QColor &colour)
    {
        m_topLeft = colour;
        update();
    }

    QImage expectedCapture(const QRect &area) const
    {
        QImage image(area.size(), QImage::Format_RGB32);
        QPainter painter(&image);
        painter.translate(frame().topLeft() - area.topLeft());
        paintQuadrants(painter, frame().size(), m_topLeft);
        return image;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintQuadrants(painter, size(), m_topLeft);
    }

private:
    static void paintQuadrants(QPainter &painter, const QSize &size, const QColor &topLeft)
    {
        const int w = size.width() / 2;
        const int h = size.height() / 2;
        painter.fillRect(0, 0, w, h, topLeft);
        painter.fillRect(w, 0, size.width() - w, h, QColor(30, 200, 90));
        painter.fillRect(0, h, w, size.height() - h, QColor(40, 70, 230));
        painter.fillRect(w, h, size.width() - w, size.height() - h, QColor(250, 210, 10));
    }

    QColor m_topLeft{220, 20, 60};
};

QImage capture(const QRect &area, ScreenGrabber &grabber)
{
    try {
        return captureScreenshot(TopLeftRect::fromRectF(area), grabber);
    } catch (ImageDiffError) {
        return QImage();
    }
}

} // namespace

// Captures on the headless sway desktop through the ScreenCast portal.
class WaylandCaptureTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void capturesTheAreaPixelExact_data();
    void capturesTheAreaPixelExact();
    void showsTheNewestFrameAfterEachChange();
    void keepsTheRestoreToken();
    void nextCastAsksNothing();
    void refusedRectanglesThrow_data();
    void refusedRectanglesThrow();

private:
    std::unique_ptr<QuadrantScreen> m_window;
    std::unique_ptr<ScreenGrabber> m_grabber;
};

void WaylandCaptureTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    QFile::remove(RestoreTokenStore::path());
    m_window = std::make_unique<QuadrantScreen>(QGuiApplication::primaryScreen());
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_grabber = ScreenGrabber::create();
    const QRect whole = m_window->frame();
    // The cast starts, then the first frame comes with the next change.
    QTRY_COMPARE_WITH_TIMEOUT(capture(whole, *m_grabber), m_window->expectedCapture(whole), 10000);
}

void WaylandCaptureTest::capturesTheAreaPixelExact_data()
{
    QTest::addColumn<QRect>("area");
    QTest::newRow("across all four quadrants") << QRect(931, 507, 150, 101);
    QTest::newRow("one pixel") << QRect(1919, 1079, 1, 1);
    QTest::newRow("top-left corner") << QRect(0, 0, 33, 17);
}

void WaylandCaptureTest::capturesTheAreaPixelExact()
{
    QFETCH(QRect, area);
    const QImage image = capture(area, *m_grabber);
    QCOMPARE(image.deviceIndependentSize(), QSizeF(area.size()));
    QCOMPARE(image, m_window->expectedCapture(area));
}

// Frames come only when the screen changes; a capture after the last change
// must show that change, not the one before (back and forth, so a stale
// frame shows as the previous colour).
void WaylandCaptureTest::showsTheNewestFrameAfterEachChange()
{
    const QRect area(100, 100, 50, 40);
    for (const QColor &colour : {QColor(40, 160, 60), QColor(40, 80, 200), QColor(40, 160, 60), QColor(220, 20, 60)}) {
        m_window->setTopLeft(colour);
        QTRY_COMPARE_WITH_TIMEOUT(capture(area, *m_grabber).pixelColor(0, 0), colour, 2000);
        // And it stays: no older frame comes after the newest.
        QTest::qWait(200);
        QCOMPARE(capture(area, *m_grabber), m_window->expectedCapture(area));
    }
}

void WaylandCaptureTest::keepsTheRestoreToken()
{
    QFile file(RestoreTokenStore::path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().trimmed().isEmpty());
    QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

// With the token kept, a new cast (the next start) gets the same monitor
// without asking: the desktop's "dialog" would refuse if it were asked.
void WaylandCaptureTest::nextCastAsksNothing()
{
    const QString choice = qEnvironmentVariable("TARNWICK_WAYLAND_SESSION") + QStringLiteral("/choice");
    QFile answer(choice);
    QVERIFY(answer.open(QIODevice::WriteOnly | QIODevice::Truncate));
    answer.close();
    const auto restoreChoice = qScopeGuard([&choice] {
        QFile file(choice);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write("HEADLESS-1\n");
    });

    m_grabber.reset();
    // The portal backend tears the old cast down after it has answered.
    QTest::qWait(1500);
    m_grabber = ScreenGrabber::create();
    const QRect area(100, 100, 50, 40);
    m_window->setTopLeft(QColor(90, 90, 200));
    QTRY_COMPARE_WITH_TIMEOUT(capture(area, *m_grabber), m_window->expectedCapture(area), 10000);
}

void WaylandCaptureTest::refusedRectanglesThrow_data()
{
    QTest::addColumn<TopLeftRect>("rect");
    QTest::newRow("zero width") << TopLeftRect{300, 200, 0, 100};
    QTest::newRow("wholly outside every screen") << TopLeftRect{5000, 5000, 100, 100};
    QTest::newRow("reaching beyond the monitor") << TopLeftRect{1900, 1000, 100, 100};
}

void WaylandCaptureTest::refusedRectanglesThrow()
{
    QFETCH(TopLeftRect, rect);
    QVERIFY_THROWS_EXCEPTION(ImageDiffError, captureScreenshot(rect, *m_grabber));
}

QTEST_MAIN(WaylandCaptureTest)
#include "WaylandCaptureTest.moc"
