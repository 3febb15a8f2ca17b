// A grabber answers a still rectangle from X DAMAGE without reading it; these
// tests make sure that whatever another client draws there is read all the
// same: plain fills, a window moved over the area, a window unmapped from it,
// each with no compositing manager and under two common ones; and that a
// display server that dies is never taken for a still screen.
#include "ScreenPatch.h"

#include "platform/x11/X11ScreenGrabber.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

#include <memory>

namespace {

// The screen as it is, read through Qt's own connection with no damage
// tracking: what the grabber must agree with.
QImage screenNow(const QRect &area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

bool compositorRuns()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11->connection();
    const QByteArray name = "_NET_WM_CM_S0"; // the first (only) X screen
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    std::free(atom);
    std::free(owner);
    return owned;
}

enum class Change { fill, moveOver, unmap };

} // namespace

class StillScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void changeDrawnByAnotherClientIsRead_data();
    void changeDrawnByAnotherClientIsRead();
    void deadServerIsNoStillScreen();
    void heldCapturesKeepTheirPixels();
};

void StillScreenTest::changeDrawnByAnotherClientIsRead_data()
{
    QTest::addColumn<QStringList>("compositor");
    QTest::addColumn<Change>("change");
    const QList<std::pair<const char *, QStringList>> compositors = {
        {"no compositor", {}},
        {"xcompmgr", {"xcompmgr", "-c"}},
        {"picom", {"picom", "--backend", "xrender", "--config", "/dev/null"}},
    };
    for (const auto &[name, command] : compositors) {
        QTest::addRow("%s, plain fill", name) << command << Change::fill;
        QTest::addRow("%s, window moved over", name) << command << Change::moveOver;
        QTest::addRow("%s, window unmapped", name) << command << Change::unmap;
    }
}

void StillScreenTest::changeDrawnByAnotherClientIsRead()
{
    QFETCH(QStringList, compositor);
    QFETCH(Change, change);

    QProcess compositing;
    if (!compositor.isEmpty()) {
        if (QStandardPaths::findExecutable(compositor.first()).isEmpty())
            QSKIP("compositing manager not installed (scripts/lib/packages.sh lists it)");
        compositing.start(compositor.first(), compositor.mid(1));
        QVERIFY(compositing.waitForStarted());
        QTRY_VERIFY(compositorRuns());
    }
    const auto stopCompositing = qScopeGuard([&] {
        if (compositing.state() != QProcess::NotRunning) {
            compositing.terminate();
            if (!compositing.waitForFinished(3000))
                compositing.kill();
            compositing.waitForFinished();
        }
    });

    const QRect area(400, 300, 200, 150);
    ScreenPatch patch(area, Qt::blue);
    ScreenPatch mover(QRect(1300, 700, 200, 150), Qt::yellow);
    QVERIFY(patch.showOnScreen());
    QVERIFY(mover.showOnScreen());

    // The grabber is another client than the one that draws.
    X11ScreenGrabber grabber;
    QVERIFY(grabber.knowsWhenNothingIsDrawn());
    QTRY_COMPARE(grabber.grab(area), screenNow(area));
    // Once the area is still, the grabber answers without reading; were it to
    // read every time, this test would prove nothing.
    QTRY_VERIFY(grabber.grab(area).cacheKey() == grabber.grab(area).cacheKey());
    const QImage before = grabber.grab(area);
    QCOMPARE(before, screenNow(area));

    switch (change) {
    case Change::fill:
        patch.setColor(Qt::red);
        break;
    case Change::moveOver:
        mover.move(area.topLeft() + QPoint(40, 30));
        break;
    case Change::unmap:
        patch.hide();
        break;
    }
    WindowSystem::sync();
    QTRY_VERIFY(screenNow(area) != before);
    QTRY_COMPARE(grabber.grab(area), screenNow(area));
}

// A dead server sends no more reports of drawing; that must not read as
// "nothing drawn", or the watch would show its last image as current.
void StillScreenTest::deadServerIsNoStillScreen()
{
    QProcess server;
    server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "320x240x24", "-nolisten", "tcp"});
    QVERIFY(server.waitForStarted());
    QTRY_VERIFY(server.canReadLine());
    const QByteArray number = server.readLine().trimmed();
    QVERIFY(!number.isEmpty());

    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":" + number);
    auto grabber = std::make_unique<X11ScreenGrabber>();
    qputenv("DISPLAY", display);
    QVERIFY(grabber->knowsWhenNothingIsDrawn());
    const QRect area(0, 0, 16, 16);
    const QImage first = grabber->grab(area);
    QVERIFY(!first.isNull());
    QTRY_VERIFY(grabber->grab(area).cacheKey() == first.cacheKey());

    server.kill();
    QVERIFY(server.waitForFinished());
    QVERIFY(grabber->grab(area).isNull());
}

// Captures are the server's shared segments themselves: one that is still
// held (the reference, the image shown) must never be written by a later
// read, and must outlive the grabber.
void StillScreenTest::heldCapturesKeepTheirPixels()
{
    const QRect area(400, 300, 200, 150);
    ScreenPatch patch(area, Qt::blue);
    QVERIFY(patch.showOnScreen());
    auto grabber = std::make_unique<X11ScreenGrabber>();
    QTRY_COMPARE(grabber->grab(area), screenNow(area));
    const QImage blue = grabber->grab(area);
    const QImage blueCopy = blue.copy();

    for (const QColor &colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::yellow)}) {
        patch.setColor(colour);
        QTRY_COMPARE(grabber->grab(area).pixelColor(10, 10), colour);
    }
    QCOMPARE(blue, blueCopy);
    grabber.reset();
    QCOMPARE(blue, blueCopy);
}

QTEST_MAIN(StillScreenTest)
#include "StillScreenTest.moc"
