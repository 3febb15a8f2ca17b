#pragma once

#include "platform/ScreenGrabber.h"

#include "platform/x11/X11DrawingWatch.h"

#include <cstddef>
#include <memory>
#include <vector>

struct xcb_connection_t;

// Reads rectangles of the X11 root window (the whole desktop, every monitor)
// over a connection of its own. Where the server offers MIT-SHM, the server
// writes the pixels straight into a shared-memory segment and the QImage
// returned is that segment, with no copy: a segment stays with its image
// until the last copy of the image goes, and only then takes a capture again.
// A run that holds a reference and shows its newest capture so needs three
// segments in all (the reference, the newest capture, the one being read),
// set up once. Otherwise (a remote display, or no segment can be shared)
// each capture travels in a plain GetImage reply and is copied once.
//
// Where the server offers X DAMAGE, a grab of the rectangle read last, with
// nothing drawn in it since, returns the last image again without asking
// the server for pixels (see X11DrawingWatch).
//
// Only roots whose pixels are 32-bit xRGB in host byte order (depth 24 or 32,
// the norm) are read; on any other every grab() returns a null image.
class X11ScreenGrabber : public ScreenGrabber
{
public:
    enum class Transport {
        sharedMemoryWhereOffered,
        plainGetImage,
    };

    explicit X11ScreenGrabber(Transport transport = Transport::sharedMemoryWhereOffered);
    ~X11ScreenGrabber() override;
    X11ScreenGrabber(const X11ScreenGrabber &) = delete;
    X11ScreenGrabber &operator=(const X11ScreenGrabber &) = delete;

    using ScreenGrabber::grab;
    QImage grab(const QRect &deviceRect, qreal devicePixelRatio) override;

    // Whether captures go through the shared segment; false before the
    // first capture when the server offers no MIT-SHM, and after a segment
    // could not be shared with the server.
    bool usesSharedMemory() const { return m_useSharedMemory; }
    // Whether a still rectangle is answered without reading it.
    bool knowsWhenNothingIsDrawn() const { return m_drawingWatch && m_drawingWatch->isWatching(); }

private:
    struct SharedFrame;

    std::shared_ptr<SharedFrame> freeFrame(std::size_t size);
    std::shared_ptr<SharedFrame> attachFrame(std::size_t size);
    void detachFrame(const SharedFrame &frame);
    QImage grabShared(const QRect &deviceRect);
    QImage grabPlain(const QRect &deviceRect);
    QImage read(const QRect &deviceRect);

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    bool m_readable = false;
    bool m_useSharedMemory = false;
    std::vector<std::shared_ptr<SharedFrame>> m_frames;
    std::unique_ptr<X11DrawingWatch> m_drawingWatch;
    QImage m_lastImage;
    QRect m_lastRect;
};
