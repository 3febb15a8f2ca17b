#include "ScreenPatch.h"

#include "monitor/ImageModel.h"
#include "platform/Timer.h"
#include "ui/OverlayView.h"
#include "ui/OverlayWindow.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(TopLeftRect)

namespace {

QScreen *screenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

bool xrandr(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xrandr"), QStringList{"--output", "DUMMY1"} + arguments) == 0;
}

bool placeSecondMonitorAt(const QPoint &position)
{
    const auto isThere = [&] {
        QScreen *screen = screenNamed(QStringLiteral("DUMMY1"));
        return screen && screen->geometry().topLeft() == position;
    };
    if (isThere())
        return true;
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
};

void DualScreenSelectionTest::cleanup()
{
    QVERIFY(placeSecondMonitorAt(QPoint(1280, 0)));
}

void DualScreenSelectionTest::selectionOnTheSecondMonitorCapturesIt_data()
{
    QTest::addColumn<QPoint>("secondMonitorAt");
    QTest::newRow("same top edge") << QPoint(1280, 0);
    QTest::newRow("lower top edge") << QPoint(1280, 100);
}

void DualScreenSelectionTest::selectionOnTheSecondMonitorCapturesIt()
{
    QFETCH(QPoint, secondMonitorAt);
    QVERIFY(placeSecondMonitorAt(secondMonitorAt));
    const QRect frame = screenNamed(QStringLiteral("DUMMY1"))->geometry();
    QCOMPARE(frame.size(), QSize(1400, 900));

    const QColor color(210, 120, 40);
    ScreenPatch patch(QRect(frame.topLeft() + QPoint(200, 150), QSize(300, 200)), color);
    QVERIFY(patch.showOnScreen());

    auto model = std::make_shared<ImageModel>();
    QPointer<OverlayWindow> overlay = new OverlayWindow(frame, model);
    overlay->makeKeyAndOrderFront();
    QVERIFY(QTest::qWaitForWindowExposed(overlay));
    QTest::mousePress(overlay->overlayView(), Qt::LeftButton, {}, QPoint(250, 180));
    QTest::mouseMove(overlay->overlayView(), QPoint(400, 300));
    QTest::mouseRelease(overlay->overlayView(), Qt::LeftButton, {}, QPoint(400, 300));

    QCOMPARE(*model->screenshotSelectedRect(),
             (TopLeftRect{frame.x() + 250.0, frame.y() + 180.0, 150, 120}));
    QTRY_VERIFY(!model->goldenImgObj().isNull());
    model->screenshotTimer()->invalidate();
    QVERIFY(isFilledWith(model->goldenImgObj(), color));
}

QTEST_MAIN(DualScreenSelectionTest)
#include "DualScreenSelectionTest.moc"
