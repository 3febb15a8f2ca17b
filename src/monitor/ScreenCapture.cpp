/*
 * Wraps Screen::screenshot so that a null image becomes a thrown error; the rectangle-only form
 * creates a fresh grabber for a single capture.
 */
#include "monitor/ScreenCapture.h"

#include "monitor/ImageDiffError.h"
#include "platform/Screen.h"
#include "platform/ScreenGrabber.h"

QImage captureScreenshot(const TopLeftRect &rect, ScreenGrabber &grabber)
{
    QImage image = Screen::screenshot(rect, grabber);
    if (image.isNull())
        throw ImageDiffError::failedToCreateScreenshot;
    return image;
}

QImage captureScreenshot(const TopLeftRect &rect)
{
    return captureScreenshot(rect, *ScreenGrabber::create());
}
