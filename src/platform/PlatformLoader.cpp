#include "platform/PlatformLoader.h"

#include "platform/x11/X11ScreenGrabber.h"
#include "platform/x11/X11WindowSystem.h"
#include "platform/x11/XScreenSaverSuspender.h"

// X11 is the only backend so far, and also what every session that is not
// Wayland gets: the X11 classes fail cleanly where there is no X server
// (every grab a null image, no inhibition, no round trip).

std::unique_ptr<ScreenGrabber> PlatformLoader::createScreenGrabber()
{
    return std::make_unique<X11ScreenGrabber>();
}

std::unique_ptr<SleepInhibitor> PlatformLoader::createWindowSystemInhibitor()
{
    return std::make_unique<XScreenSaverSuspender>();
}

void PlatformLoader::syncWindowSystem()
{
    X11WindowSystem::sync();
}
