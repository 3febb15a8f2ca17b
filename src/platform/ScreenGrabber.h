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
    // origin), as a 32-bit image of exactly that pixel size, carrying
    // `devicePixelRatio`. Returns a null image when the server refuses the
    // rectangle or cannot be reached.
    //
    // When the grabber knows for certain that nothing has been drawn in the
    // rectangle since its last grab of it, it returns that same image again
    // (the same pixel data, the same QImage::cacheKey()) without reading the
    // display: a still screen then costs next to nothing, and whatever keys
    // its work on the image sees that nothing is new. Whenever it is unsure,
    // it reads.
    virtual QImage grab(const QRect &deviceRect, qreal devicePixelRatio) = 0;
    QImage grab(const QRect &deviceRect) { return grab(deviceRect, 1); }
    // The same for a rectangle known to lie on `screen`. Grabbers that read
    // each monitor apart (Wayland) need to be told which; the X server reads
    // the whole desktop at once and ignores it.
    //
    // Defined here, as is the rest of the interface: the backends are
    // libraries of their own, and a virtual defined in tarnwick_core would
    // tie their type information to it at link time.
    virtual QImage grabOnScreen(const QRect &deviceRect, qreal devicePixelRatio, const QScreen &)
    {
        return grab(deviceRect, devicePixelRatio);
    }
};
