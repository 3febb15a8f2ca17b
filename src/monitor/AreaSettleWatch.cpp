#include "monitor/AreaSettleWatch.h"

#include "platform/Screen.h"
#include "platform/ScreenGrabber.h"

AreaSettleWatch::AreaSettleWatch(const TopLeftRect &area, std::shared_ptr<ScreenGrabber> grabber,
                                 std::function<void()> onSettled)
    : m_area(area)
    , m_grabber(std::move(grabber))
    , m_onSettled(std::move(onSettled))
{
    m_sinceChange.start();
    m_nextLook.setInterval(captureEveryMs);
    QObject::connect(&m_nextLook, &QTimer::timeout, [this] { look(); });
    m_nextLook.start();
}

void AreaSettleWatch::look()
{
    QImage image;
    try {
        image = Screen::screenshot(m_area, *m_grabber);
    } catch (...) {
        // Stays a null image, like every other failed capture.
    }
    // The first capture is the starting point, not a change: the watch
    // started when the overlay went.
    if (m_looked && image != m_last)
        m_sinceChange.restart();
    m_last = image;
    m_looked = true;
    if (m_sinceChange.elapsed() < quietPeriodMs)
        return;
    m_nextLook.stop();
    m_onSettled();
}
