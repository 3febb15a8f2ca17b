#pragma once

#include "platform/TopLeftRect.h"

#include <QImage>

class ScreenGrabber;

// The one way the application takes a picture of the screen for the user to
// see: the watch's ticks and the overlay's frozen background both come
// through here, so they fail the same way.
//
// Captures `rect` as Screen::screenshot() does. Throws
// ImageDiffError::failedToCreateScreenshot where the desktop gives no
// picture (a rectangle it refuses, or no display server): never a blank image.
QImage captureScreenshot(const TopLeftRect &rect, ScreenGrabber &grabber);

// The same for a single picture, on a grabber of its own.
QImage captureScreenshot(const TopLeftRect &rect);
