#pragma once

#include "platform/TopLeftRect.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <functional>
#include <memory>

class ScreenGrabber;

// Tells when a rectangle of the desktop has stopped changing after a
// selection ended. Without a compositing manager, a window that lay under the
// overlay repaints only when it gets its Expose, and a busy one takes some
// hundred milliseconds to do that; a compositing manager may fade the overlay
// out for as long. A reference taken before then holds pixels that the area
// is about to lose, and every later capture would differ from it.
//
// The area counts as settled once captures a few times a second have all
// agreed for quietPeriodMs, counted from the watch's start. Only pixels
// count: a window that repaints what it already showed changes nothing. An
// area that cannot be captured never changes.
class AreaSettleWatch
{
public:
    // Long enough to outlast the slowest repaint after an Expose that we
    // wait for (half a second) with a margin for a loaded machine.
    static constexpr int quietPeriodMs = 600;
    static constexpr int captureEveryMs = 50;

    // Starts watching at once; onSettled runs once, from the event loop.
    AreaSettleWatch(const TopLeftRect &area, std::shared_ptr<ScreenGrabber> grabber, std::function<void()> onSettled);
    AreaSettleWatch(const AreaSettleWatch &) = delete;
    AreaSettleWatch &operator=(const AreaSettleWatch &) = delete;

private:
    void look();

    TopLeftRect m_area;
    std::shared_ptr<ScreenGrabber> m_grabber;
    std::function<void()> m_onSettled;
    QTimer m_nextLook;
    QElapsedTimer m_sinceChange;
    QImage m_last;
    bool m_looked = false;
};
