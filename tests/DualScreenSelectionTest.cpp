/*
 * Drives a two-monitor X setup through the xrandr tool. It checks that a drag on an overlay over
 * the second monitor is stored in global coordinates and captures that monitor's pixels. It also
 * checks that a live preview shows failure while the monitor is off and recovers once it is back.
 * The helpers find a screen by name and move output DUMMY1, switching it off and on again so the
 * new position is reported. cleanup returns DUMMY1 to 1280,0 after every test and data row, so
 * each test starts from the same layout, and selectOn simulates the drag that the tests then check
 * through the shared ImageModel.
 */
#include "ScreenPatch.h"
#include "WidgetPixels.h"

#include "monitor/ImageModel.h"
#include "monitor/ScreenshotMessage.h"
#include "platform/SystemColor.h"
#include "platform/Timer.h"
#include "ui/ImageView.h"
#include "ui/OverlayView.h"
#include "ui/OverlayWindow.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <memory>

// Registers TopLeftRect with Qt's meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(TopLeftRect)

namespace {

// Returns the screen with that platform name, or nullptr when none has it; the callers use a null
// result to tell that the output is switched off.
QScreen *screenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// Runs xrandr for output DUMMY1 with the extra arguments and blocks until it exits; only exit code
// 0 counts as success, so a binary that cannot start (-2) or crashes (-1) gives false.
bool xrandr(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xrandr"), QStringList{"--output", "DUMMY1"} + arguments) == 0;
}

// Returns true at once if DUMMY1 is already at `position`. Otherwise it sets the position,
// switches the output off, waits until the screen disappears, switches it on with its 1400x900
// mode at the same place, and waits until it reappears there. The && chain stops at the first
// failed step; qWaitFor gives up after its default 5 s, and the false result then fails the
// caller's QVERIFY.
bool placeSecondMonitorAt(const QPoint &position)
{
    // Rechecked on every poll because the screen list changes as outputs come and go; a missing
    // screen counts as not there.
    const auto isThere = [&] {
        QScreen *screen = screenNamed(QStringLiteral("DUMMY1"));
        return screen && screen->geometry().topLeft() == position;
    };
    if (isThere())
        return true;
    // xrandr takes the position as XxY, so QPoint(1280, 100) becomes "1280x100".
    const QString pos = QStringLiteral("%1x%2").arg(position.x()).arg(position.y());
    // Qt 6.4 ignores a monitor that only moves; it notices one that is
    // switched off and on again at its new place.
    return xrandr({"--pos", pos}) && xrandr({"--off"})
        && QTest::qWaitFor([] { return !screenNamed(QStringLiteral("DUMMY1")); })
        && xrandr({"--mode", "1400x900", "--pos", pos}) && QTest::qWaitFor(isThere);
}

} // namespace

// Two monitors: DUMMY0 1280x1024 at 0,0 (primary) and DUMMY1 1400x900 to its
// right. A selection made on DUMMY1 must capture DUMMY1's pixels.
class DualScreenSelectionTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void selectionOnTheSecondMonitorCapturesIt_data();
    void selectionOnTheSecondMonitorCapturesIt();
    void lostMonitorShowsTheFailureUntilItComesBack();

private:
    static void selectOn(const std::shared_ptr<ImageModel> &model, const QRect &frame, const QPoint &from,
                         const QPoint &to);
};

// Runs after every test function and data row, restoring the layout that
// lostMonitorShowsTheFailureUntilItComesBack and the first data row expect.
void DualScreenSelectionTest::cleanup()
{
    QVERIFY(placeSecondMonitorAt(QPoint(1280, 0)));
}

// The rows differ only in DUMMY1's top edge; the second row checks that the frame's y offset is
// added to the selection.
void DualScreenSelectionTest::selectionOnTheSecondMonitorCapturesIt_data()
{
    QTest::addColumn<QPoint>("secondMonitorAt");
    QTest::newRow("same top edge") << QPoint(1280, 0);
    QTest::newRow("lower top edge") << QPoint(1280, 100);
}

// Paints a 300x200 patch at 200,150 inside DUMMY1 and drags from 250,180 to 400,300 in overlay
// coordinates, which lies wholly inside the patch. With DUMMY1 at 1280,100 the stored rect must be
// x 1530, y 280, width 150, height 120, and goldenImgObj must be all patch colour.
void DualScreenSelectionTest::selectionOnTheSecondMonitorCapturesIt()
{
    QFETCH(QPoint, secondMonitorAt);
    QVERIFY(placeSecondMonitorAt(secondMonitorAt));
    // Read after the move so the frame matches the screen's current place; no null check is needed
    // because placeSecondMonitorAt has just found the screen.
    const QRect frame = screenNamed(QStringLiteral("DUMMY1"))->geometry();
    QCOMPARE(frame.size(), QSize(1400, 900));

    const QColor color(210, 120, 40);
    ScreenPatch patch(QRect(frame.topLeft() + QPoint(200, 150), QSize(300, 200)), color);
    QVERIFY(patch.showOnScreen());

    auto model = std::make_shared<ImageModel>();
    selectOn(model, frame, QPoint(250, 180), QPoint(400, 300));

    QCOMPARE(*model->screenshotSelectedRect(),
             (TopLeftRect{frame.x() + 250.0, frame.y() + 180.0, 150, 120}));
    // goldenImgObj is filled some time after the release, so it is polled.
    QTRY_VERIFY(!model->goldenImgObj().isNull());
    // Stops the model's capture timer so it does not go on firing after this test.
    model->screenshotTimer()->invalidate();
    QVERIFY(isFilledWith(model->goldenImgObj(), color));
}

// Drags from `from` to `to` (points of `frame`) on a new overlay over `frame`.
void DualScreenSelectionTest::selectOn(const std::shared_ptr<ImageModel> &model, const QRect &frame,
                                       const QPoint &from, const QPoint &to)
{
    // Held through QPointer so a deleted overlay reads as null instead of dangling.
    QPointer<OverlayWindow> overlay = new OverlayWindow(frame, model);
    overlay->makeKeyAndOrderFront();
    QVERIFY(QTest::qWaitForWindowExposed(overlay));
    // Press, one move and release, in that order, make the drag; the points are local to the
    // overlay view.
    QTest::mousePress(overlay->overlayView(), Qt::LeftButton, {}, from);
    QTest::mouseMove(overlay->overlayView(), to);
    QTest::mouseRelease(overlay->overlayView(), Qt::LeftButton, {}, to);
}

// A watch on the second monitor, which is switched off and on again: while
// it is off every capture fails, and the preview must say so rather than
// keep its white "unchanged" frame; once it is back the normal look returns.
void DualScreenSelectionTest::lostMonitorShowsTheFailureUntilItComesBack()
{
    using namespace WidgetPixels;
    QVERIFY(placeSecondMonitorAt(QPoint(1280, 0)));
    const QRect frame = screenNamed(QStringLiteral("DUMMY1"))->geometry();
    ScreenPatch patch(QRect(frame.topLeft() + QPoint(200, 150), QSize(300, 200)), QColor(40, 150, 60));
    QVERIFY(patch.showOnScreen());

    auto model = std::make_shared<ImageModel>();
    // 0.2 instead of the 1.5 default, so the failure and the recovery both appear well within the
    // QTRY timeouts.
    model->setScreenshotTimerInterval(0.2);
    ImageView preview(model);
    preview.setGeometry(100, 100, 300, 200);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    selectOn(model, frame, QPoint(250, 180), QPoint(400, 300));
    QTRY_VERIFY(!model->liveImgObj().isNull());

    // `inside` is the shown image shrunk by 10 px on each side, which keeps the border out of the
    // bright-pixel search; `topEdge` is the middle of the frame's top edge, where the border
    // colour is sampled.
    const QRect inside = preview.shownFrame().toRect().adjusted(10, 10, -10, -10);
    const QPoint topEdge(qRound(preview.shownFrame().center().x()), qRound(preview.shownFrame().top()));
    // Failure look: some bright pixel inside the frame and a top edge that is not white. The watch
    // look needs the opposite of both, so a half-drawn state matches neither.
    const auto showsFailure = [&] {
        const QImage image = grab(preview);
        return !boundsOf(image, isBright, inside).isNull() && image.pixelColor(topEdge) != SystemColor::white();
    };
    const auto showsWatch = [&] {
        const QImage image = grab(preview);
        return boundsOf(image, isBright, inside).isNull() && image.pixelColor(topEdge) == SystemColor::white();
    };
    QVERIFY(showsWatch());
    QCOMPARE(preview.accessibleDescription(), QStringLiteral("Watching"));

    // DUMMY1 is switched off without moving; each check that follows is polled because screens and
    // captures update asynchronously.
    QVERIFY(xrandr({"--off"}));
    QTRY_VERIFY(!screenNamed(QStringLiteral("DUMMY1")));
    QTRY_COMPARE(model->screenshotMsgText(), ScreenshotMessage::captureFailed());
    QVERIFY(showsFailure());
    QTRY_COMPARE(preview.accessibleDescription(), QStringLiteral("Capture failed"));
    // It stays so on every tick while the monitor is away.
    QTest::qWait(500);
    // 500 ms spans about two 0.2 ticks, so a later capture that brought back the normal look would
    // be caught here.
    QVERIFY(showsFailure());

    // Switches the output back on at 1280,0, the same place that cleanup expects.
    QVERIFY(xrandr({"--mode", "1400x900", "--pos", "1280x0"}));
    QTRY_VERIFY(screenNamed(QStringLiteral("DUMMY1")));
    QTRY_COMPARE(model->screenshotMsgText(), ScreenshotMessage::placeholder());
    QTRY_VERIFY(showsWatch());
    // Besides the drawn look, the model's own border colour must be white again.
    QCOMPARE(model->screenshotImgBorderColor(), SystemColor::white());
    QTRY_COMPARE(preview.accessibleDescription(), QStringLiteral("Watching"));
    model->screenshotTimer()->invalidate();
}

QTEST_MAIN(DualScreenSelectionTest)
#include "DualScreenSelectionTest.moc"
