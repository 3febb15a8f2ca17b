#include "platform/ScreenGrabber.h"

#include "platform/x11/X11ScreenGrabber.h"

std::unique_ptr<ScreenGrabber> ScreenGrabber::create()
{
    return std::make_unique<X11ScreenGrabber>();
}
