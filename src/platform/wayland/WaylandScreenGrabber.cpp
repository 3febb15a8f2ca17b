#include "platform/wayland/WaylandScreenGrabber.h"

#include "platform/wayland/WaylandScreenCast.h"

#include <QScreen>

WaylandScreenGrabber::WaylandScreenGrabber()
    : m_cast(WaylandScreenCast::shared())
{
    m_cast->askIfNeeded();
}

WaylandScreenGrabber::~WaylandScreenGrabber() = default;

QImage WaylandScreenGrabber::grab(const QRect &, qreal)
{
    return {};
}

QImage WaylandScreenGrabber::grabOnScreen(const QRect &deviceRect, qreal devicePixelRatio, const QScreen &screen)
{
    // A screen's frame origin is also its origin in device pixels (see
    // ScreenLayout::toDevicePixels), so this is the rectangle on the monitor.
    QImage image = m_cast->grab(&screen, deviceRect.translated(-screen.geometry().topLeft()));
    if (!image.isNull())
        image.setDevicePixelRatio(devicePixelRatio);
    return image;
}
