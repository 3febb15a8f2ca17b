#include "platform/PlatformLoader.h"

#include "platform/WindowSystem.h"
#include "platform/wayland/WaylandIdleInhibitor.h"
#include "platform/wayland/WaylandScreenCast.h"
#include "platform/wayland/WaylandScreenGrabber.h"
#include "platform/wayland/WaylandWindowSystem.h"
#include "platform/x11/X11ScreenGrabber.h"
#include "platform/x11/X11WindowSystem.h"
#include "platform/x11/XScreenSaverSuspender.h"

// A Wayland session gets the Wayland backend; every other session gets X11,
// whose classes fail cleanly where there is no X server (every grab a null
// image, no inhibition, no round trip).

std::unique_ptr<ScreenGrabber> PlatformLoader::createScreenGrabber()
{
    if (WindowSystem::kind() == WindowSystem::Kind::wayland)
        return std::make_unique<WaylandScreenGrabber>();
    return std::make_unique<X11ScreenGrabber>();
}

std::unique_ptr<SleepInhibitor> PlatformLoader::createWindowSystemInhibitor()
{
    if (WindowSystem::kind() == WindowSystem::Kind::wayland)
        return std::make_unique<WaylandIdleInhibitor>();
    return std::make_unique<XScreenSaverSuspender>();
}

void PlatformLoader::syncWindowSystem()
{
    switch (WindowSystem::kind()) {
    case WindowSystem::Kind::x11:
        X11WindowSystem::sync();
        break;
    case WindowSystem::Kind::wayland:
        WaylandWindowSystem::sync();
        // What the compositor now shows reaches the screen cast only with
        // its next frame.
        WaylandScreenCast::outdateFrames();
        break;
    case WindowSystem::Kind::other:
        break;
    }
}
