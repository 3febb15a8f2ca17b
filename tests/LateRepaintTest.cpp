#include "LateRepaintProcess.h"
#include "ScreenPatch.h"

#include "monitor/ImageModel.h"
#include "platform/Screen.h"
#include "platform/ScreenGrabber.h"
#include "platform/SystemColor.h"
#include "platform/Timer.h"
#include "ui/OverlayView.h"
#include "ui/OverlayWindow.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

const QRect windowRect(500, 300, 400, 300);
const QColor content(200, 120, 40);
const QColor background(90, 90, 90);
const QColor changed(200, 120, 60);
const QColor none;

} // namespace

// Selections over a client window that repaints only some hundred
// milliseconds after the overlay uncovers it, as busy toolkit windows do.
class LateRepaintTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void overlayLeavesTheScreenAsItWas();
    void referenceWaitsForTheLateRepaint_data();
    void referenceWaitsForTheLateRepaint();

private:
    // Drags inside the window on a new overlay over the primary screen.
    QPointer<OverlayWindow> select();

    std::shared_ptr<ImageModel> m_model;
};

void LateRepaintTest::init()
{
    m_model = std::make_shared<ImageModel>();
}

void LateRepaintTest::cleanup()
{
    if (const auto &timer = m_model->screenshotTimer())
        timer->invalidate();
    // The reference capture's one-shot timer is not in the model and holds
    // it until it has fired.
    QTRY_VERIFY_WITH_TIMEOUT(m_model.use_count() == 1, 3000);
    m_model.reset();
}

QPointer<OverlayWindow> LateRepaintTest::select()
{
    QPointer<OverlayWindow> overlay = new OverlayWindow(QGuiApplication::primaryScreen()->geometry(), m_model);
    overlay->makeKeyAndOrderFront();
    if (!QTest::qWaitForWindowExposed(overlay))
        qWarning("overlay not exposed");
    OverlayView *view = overlay->overlayView();
    const QPoint origin = overlay->geometry().topLeft();
    const QPoint from = windowRect.topLeft() + QPoint(40, 40) - origin;
    const QPoint to = windowRect.bottomRight() - QPoint(40, 40) - origin;
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    return overlay;
}

void LateRepaintTest::overlayLeavesTheScreenAsItWas()
{
    // No background and a repaint long after the capture below: what the
    // screen shows is what the overlay left there.
    LateRepaintProcess window(windowRect, content, 1500, none);
    QVERIFY(window.isShown());
    select();

    auto grabber = ScreenGrabber::create();
    const QImage left = Screen::screenshot(TopLeftRect::fromRectF(QRectF(windowRect)), *grabber);
    // Neither dimmed nor outlined.
    QVERIFY2(isFilledWith(left, content), qPrintable(left.pixelColor(100, 100).name()));
}

void LateRepaintTest::referenceWaitsForTheLateRepaint_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QColor>("background");

    QTest::newRow("300 ms, no background") << 300 << none;
    QTest::newRow("500 ms, no background") << 500 << none;
    QTest::newRow("300 ms, background colour") << 300 << background;
    QTest::newRow("500 ms, background colour") << 500 << background;
}

void LateRepaintTest::referenceWaitsForTheLateRepaint()
{
    QFETCH(int, delayMs);
    QFETCH(QColor, background);

    LateRepaintProcess window(windowRect, content, delayMs, background);
    QVERIFY(window.isShown());
    QElapsedTimer sinceRelease;
    select();
    sinceRelease.start();

    // The reference is what the window repainted, and it is there before the
    // first tick.
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->goldenImgObj().isNull(), 1500);
    QVERIFY(sinceRelease.elapsed() < 1500);
    QVERIFY2(isFilledWith(m_model->goldenImgObj(), content),
             qPrintable(m_model->goldenImgObj().pixelColor(0, 0).name()));

    // Two ticks with nothing changed: no alarm.
    for (int tick = 1; tick <= 2; ++tick) {
        const qint64 before = m_model->liveImgObj().cacheKey();
        QTRY_VERIFY_WITH_TIMEOUT(m_model->liveImgObj().cacheKey() != before, 2500);
        QCOMPARE(m_model->screenshotImgBorderColor(), SystemColor::white());
    }

    // A real change right after a tick shows on the next one.
    QVERIFY(window.setColor(changed));
    QTRY_COMPARE_WITH_TIMEOUT(m_model->screenshotImgBorderColor(), SystemColor::red(), 1500 + 300);
    QVERIFY(isFilledWith(m_model->liveImgObj(), changed));
}

QTEST_MAIN(LateRepaintTest)
#include "LateRepaintTest.moc"
