#pragma once

#include <QImage>
#include <QRect>

#include <memory>

class QScreen;

// Reads pixels straight from the display server. One grabber keeps its
// connection and its shared-memory buffer across captures, so whoever
// captures repeatedly (a monitoring run) owns one and reuses it.
class ScreenGrabber
{
public:
    // The grabber of the running desktop (X11 or Wayland). Never null; when
    // there is no display server to talk to, every grab() fails.
    static std::unique_ptr<ScreenGrabber> create();

    virtual ~ScreenGrabber() = default;

    // Reads `deviceRect`, in device pixels of the global desktop (top-left
    // origin), as a 32-bit image of exactly that pixel size. Returns a null
    // image when the server refuses the rectangle or cannot be reached.
    virtual QImage grab(const QRect &deviceRect) = 0;
    // The same for a rectangle known to lie on `screen`. Grabbers that read
    // each monitor apart (Wayland) need to be told which; the X server reads
    // the whole desktop at once and ignores it.
    virtual QImage grabOnScreen(const QRect &deviceRect, const QScreen &screen);
};
