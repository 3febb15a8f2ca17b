/*
 * Tests the selection overlay: how a drag is stored in ImageModel as a top-left rectangle, that
 * opening an overlay stops a running monitor, how the overlay draws the screen under it, and that
 * it closes after the mouse is released. Each test gets a fresh ImageModel. openOverlay puts a new
 * overlay that shares this model over the primary screen. cleanup ends any run, deletes the
 * remaining overlays, and waits until the test holds the model's last reference.
 */
#include "ScreenPatch.h"

#include "monitor/ImageModel.h"
#include "monitor/MonitoringLoop.h"
#include "platform/Screen.h"
#include "platform/ScreenGrabber.h"
#include "platform/Timer.h"
#include "ui/OverlayView.h"
#include "ui/OverlayWindow.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(TopLeftRect)

class OverlayTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void selectionIsStoredTopLeftOnThePrimary_data();
    void selectionIsStoredTopLeftOnThePrimary();
    void drawingANewOverlayStopsTheRunningMonitor();
    void showsTheCoveredScreenDimmedWithTheOutline();
    void overlayIsActiveUntilMouseUpThenGone();

private:
    QPointer<OverlayWindow> openOverlay();
    static void drag(OverlayView *view, const QPoint &from, const QPoint &to);

    std::shared_ptr<ImageModel> m_model;
};

QPointer<OverlayWindow> OverlayTest::openOverlay()
{
    // The overlay has no parent. If it is still around at the end, cleanup deletes it.
    auto *window = new OverlayWindow(QGuiApplication::primaryScreen()->geometry(), m_model);
    window->makeKeyAndOrderFront();
    // The function only warns here, because QVERIFY cannot be used in a function that returns a
    // value.
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("overlay not exposed");
    return window;
}

void OverlayTest::drag(OverlayView *view, const QPoint &from, const QPoint &to)
{
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    // The midpoint move gives the view an intermediate drag event. For a click, only a move to the
    // same point is sent.
    if (to != from)
        QTest::mouseMove(view, (from + to) / 2);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
}

void OverlayTest::init()
{
    m_model = std::make_shared<ImageModel>();
}

void OverlayTest::cleanup()
{
    // Ends the run, so the timer lets go of the model.
    if (const auto &timer = m_model->screenshotTimer())
        timer->invalidate();
    // qobject_cast returns null for any other widget, and deleting null does nothing.
    for (QWidget *widget : QApplication::topLevelWidgets())
        delete qobject_cast<OverlayWindow *>(widget);
    // The reference capture's one-shot timer is not in the model and holds
    // it until it has fired.
    QTRY_VERIFY_WITH_TIMEOUT(m_model.use_count() == 1, 3000);
    m_model.reset();
}

void OverlayTest::selectionIsStoredTopLeftOnThePrimary_data()
{
    // Corners in the overlay's own (top-left) coordinates, and what the
    // selection measures from the screen's bottom-left corner.
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRectF>("fromBottomLeft");

    // Example: a click at y 80 on a 1080-high screen measures 1080 - 80 = 1000 from the bottom,
    // with zero size.
    QTest::newRow("click") << QPoint(250, 80) << QPoint(250, 80) << QRectF(250, 1080 - 80, 0, 0);
    QTest::newRow("top-left to bottom-right") << QPoint(100, 100) << QPoint(400, 300) << QRectF(100, 780, 300, 200);
    // A drag in any direction normalises to the same rectangle.
    QTest::newRow("bottom-right to top-left") << QPoint(400, 300) << QPoint(100, 100) << QRectF(100, 780, 300, 200);
    QTest::newRow("bottom-left to top-right") << QPoint(100, 300) << QPoint(400, 100) << QRectF(100, 780, 300, 200);
    // A flat drag from x 700 to x 10 gives x 10 and width 690. Its zero height puts it at 1080 -
    // 1000 = 80 from the bottom.
    QTest::newRow("flat") << QPoint(700, 1000) << QPoint(10, 1000) << QRectF(10, 80, 690, 0);
}

void OverlayTest::selectionIsStoredTopLeftOnThePrimary()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRectF, fromBottomLeft);

    const double screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    // The table rows assume a primary screen 1080 points high.
    QCOMPARE(screenHeight, 1080.0);
    QPointer<OverlayWindow> overlay = openOverlay();
    drag(overlay->overlayView(), from, to);

    QVERIFY(m_model->screenshotSelectedRect().has_value());
    // The test converts back to top-left form with top = height - bottom - rectangle height. For
    // the flat row that is 1080 - 80 - 0 = 1000.
    QCOMPARE(*m_model->screenshotSelectedRect(),
             (TopLeftRect{fromBottomLeft.x(), screenHeight - fromBottomLeft.y() - fromBottomLeft.height(),
                          fromBottomLeft.width(), fromBottomLeft.height()}));
}

void OverlayTest::drawingANewOverlayStopsTheRunningMonitor()
{
    // This starts a run whose repeating timer is stored in the model.
    startMonitoring(m_model, TopLeftRect{10, 10, 20, 20});
    const std::shared_ptr<Timer> running = m_model->screenshotTimer();
    QVERIFY(running && running->isValid());

    QPointer<OverlayWindow> overlay = openOverlay();
    // The run may stop after the overlay opens rather than during the call, so the check is
    // retried.
    QTRY_VERIFY(!running->isValid());
    // Stopped, not replaced: the model still holds the run's timer.
    QCOMPARE(m_model->screenshotTimer(), running);
    QVERIFY(overlay && overlay->isVisible());
}

void OverlayTest::showsTheCoveredScreenDimmedWithTheOutline()
{
    const QColor patchColor(0, 200, 100);
    ScreenPatch patch(QRect(600, 400, 300, 200), patchColor);
    QVERIFY(patch.showOnScreen());

    QPointer<OverlayWindow> overlay = openOverlay();
    QTest::mousePress(overlay->overlayView(), Qt::LeftButton, {}, QPoint(650, 450));
    QTest::mouseMove(overlay->overlayView(), QPoint(850, 550));
    // The selection follows the mouse while the button is still down.
    QCOMPARE(overlay->overlayView()->selection().rect(), QRectF(650, 450, 200, 100));
    overlay->overlayView()->repaint();
    // The overlay is repainted and synced so that it is on screen before the grab.
    WindowSystem::sync();

    auto grabber = ScreenGrabber::create();
    // The grab covers exactly the patch. The selection starts at (50,50) within it, so pixel
    // (10,10) lies outside the selection.
    const QImage screen = Screen::screenshot(TopLeftRect{600, 400, 300, 200}, *grabber);
    // 70 % of the patch colour (0, 200, 100) is (0, 140, 70), within two levels either way.
    const QColor dimmed = screen.pixelColor(10, 10);
    // 70 % of the patch's colour: dimmed, not blacked out.
    QVERIFY2(qAbs(dimmed.green() - 140) <= 2 && qAbs(dimmed.blue() - 70) <= 2 && dimmed.red() <= 2,
             qPrintable(dimmed.name()));
    // Inside the selection it stays dimmed; its edge is white.
    QCOMPARE(screen.pixelColor(100, 100), dimmed);
    // (50,80) lies on the selection's left edge, and (120,50) lies on its top edge.
    QCOMPARE(screen.pixelColor(50, 80), QColor(Qt::white));
    QCOMPARE(screen.pixelColor(120, 50), QColor(Qt::white));
    // Releasing the button ends the selection so the overlay can close.
    QTest::mouseRelease(overlay->overlayView(), Qt::LeftButton, {}, QPoint(850, 550));
}

void OverlayTest::overlayIsActiveUntilMouseUpThenGone()
{
    QWidget mainWindow;
    mainWindow.setGeometry(100, 100, 300, 200);
    mainWindow.show();
    mainWindow.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&mainWindow));

    QPointer<OverlayWindow> overlay = openOverlay();
    // The overlay takes activation away from the main window.
    QVERIFY(QTest::qWaitForWindowActive(overlay));
    // Escape does not cancel a selection.
    QTest::keyClick(overlay->overlayView(), Qt::Key_Escape);
    QVERIFY(overlay->isVisible());

    drag(overlay->overlayView(), QPoint(20, 30), QPoint(60, 90));
    // Right after the release, the overlay is already hidden or already deleted.
    QVERIFY(overlay.isNull() || !overlay->isVisible());
    QTRY_VERIFY(overlay.isNull());
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<OverlayWindow *>(widget));
    // Once the overlay is gone, activation returns to the window that had it before.
    QTRY_COMPARE(QApplication::activeWindow(), &mainWindow);
}

QTEST_MAIN(OverlayTest)
#include "OverlayTest.moc"
