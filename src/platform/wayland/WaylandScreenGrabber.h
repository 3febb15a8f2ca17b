#pragma once

#include "platform/ScreenGrabber.h"

#include <memory>

class WaylandScreenCast;

// Reads the desktop on a Wayland session, where no client may read the
// screen itself: from the monitors' newest frames that the desktop's
// ScreenCast portal sends (see WaylandScreenCast). Making a grabber is how a
// new selection starts: it asks the desktop to share its monitors when
// nothing is shared yet or the last capture failed.
class WaylandScreenGrabber : public ScreenGrabber
{
public:
    WaylandScreenGrabber();
    ~WaylandScreenGrabber() override;

    // Wayland has no global pixel space: a rectangle means something only
    // on its monitor, so this always fails; use grabOnScreen().
    using ScreenGrabber::grab;
    QImage grab(const QRect &deviceRect, qreal devicePixelRatio) override;
    QImage grabOnScreen(const QRect &deviceRect, qreal devicePixelRatio, const QScreen &screen) override;

private:
    std::shared_ptr<WaylandScreenCast> m_cast;
};
