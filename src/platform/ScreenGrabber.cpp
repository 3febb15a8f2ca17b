#include "platform/ScreenGrabber.h"

#include "platform/WindowSystem.h"
#include "platform/wayland/WaylandScreenGrabber.h"
#include "platform/x11/X11ScreenGrabber.h"

std::unique_ptr<ScreenGrabber> ScreenGrabber::create()
{
    if (WindowSystem::kind() == WindowSystem::Kind::wayland)
        return std::make_unique<WaylandScreenGrabber>();
    return std::make_unique<X11ScreenGrabber>();
}

QImage ScreenGrabber::grabOnScreen(const QRect &deviceRect, const QScreen &)
{
    return grab(deviceRect);
}
