/*
 * Gets the session's grabber from PlatformLoader; the ratio-less grabOnScreen ignores the screen.
 */
#include "platform/ScreenGrabber.h"

#include "platform/PlatformLoader.h"

std::unique_ptr<ScreenGrabber> ScreenGrabber::create()
{
    return PlatformLoader::createScreenGrabber();
}

QImage ScreenGrabber::grabOnScreen(const QRect &deviceRect, const QScreen &)
{
    return grab(deviceRect);
}
