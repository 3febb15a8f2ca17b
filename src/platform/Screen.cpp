/*
 * Wraps Qt's QScreen list as Screen values and derives numbers, frames, captures and combined
 * frames from it. The geometry arithmetic is left to ScreenLayout and the reading of pixels to the
 * given ScreenGrabber.
 */
#include "platform/Screen.h"

#include "platform/ScreenGrabber.h"
#include "platform/ScreenLayout.h"

#include <QGuiApplication>
#include <QWindow>

QList<Screen> Screen::screens()
{
    QList<Screen> result;
    for (QScreen *screen : QGuiApplication::screens())
        result.append(Screen(screen));
    return result;
}

std::optional<Screen> Screen::main()
{
    // When no window of ours has the focus, or its screen is gone, this falls back to the primary
    // screen.
    if (const QWindow *window = QGuiApplication::focusWindow()) {
        if (QScreen *screen = window->screen())
            return Screen(screen);
    }
    return primary();
}

std::optional<Screen> Screen::primary()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return Screen(screen);
    return std::nullopt;
}

quint32 Screen::number() const
{
    if (!m_screen)
        return 0;
    // indexOf gives -1 for a screen that is no longer listed, so that case also yields 0; the
    // second screen in the list gets 2.
    return static_cast<quint32>(QGuiApplication::screens().indexOf(m_screen.data()) + 1);
}

QRectF Screen::frame() const
{
    return m_screen ? QRectF(m_screen->geometry()) : QRectF();
}

qreal Screen::devicePixelRatio() const
{
    return m_screen ? m_screen->devicePixelRatio() : 1.0;
}

static QList<QRectF> framesOf(const QList<Screen> &screens)
{
    QList<QRectF> frames;
    for (const Screen &screen : screens)
        frames.append(screen.frame());
    return frames;
}

QImage Screen::screenshot(const TopLeftRect &rect, ScreenGrabber &grabber)
{
    const QRectF points = rect.toRectF();
    if (points.isEmpty())
        return QImage();
    const QList<Screen> all = screens();
    const auto index = ScreenLayout::indexOfFrameHolding(points, framesOf(all));
    if (!index)
        return QImage();
    const Screen &screen = all[*index];
    const QScreen *qscreen = screen.qscreen();
    // The screen may have been unplugged since screens() listed it.
    if (!qscreen)
        return QImage();
    // Points become device pixels about that screen's own top-left corner.
    const qreal ratio = screen.devicePixelRatio();
    // The grabber sets the ratio: setting it here would copy an image the
    // grabber still shares.
    return grabber.grabOnScreen(ScreenLayout::toDevicePixels(points, screen.frame(), ratio), ratio, *qscreen);
}

std::optional<QRectF> Screen::getFrameForScreen(quint32 withId)
{
    for (const Screen &screen : screens()) {
        // Numbers are positions in the current list, so the same id names a different monitor once
        // the list changes.
        if (screen.number() == withId)
            return screen.frame();
    }
    return std::nullopt;
}

std::optional<QRectF> Screen::getFrameForMultiScreen()
{
    const auto mainScreen = main();
    return ScreenLayout::combinedFrame(framesOf(screens()),
                                       mainScreen ? std::optional(mainScreen->frame()) : std::nullopt);
}
