/*
 * Keeps a count of open inhibitions and one X connection that lives from the first inhibition to
 * the last. inhibit() opens the connection through suspend(), and uninhibit() ends it through
 * resume() once the count reaches zero.
 */
#include "platform/x11/XScreenSaverSuspender.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

// Suspension came with version 1.1 of the extension.
bool canSuspend(Display *display)
{
    // The bases and version numbers are only filled in by the queries; the version test is what
    // decides.
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    return XScreenSaverQueryExtension(display, &eventBase, &errorBase)
        && XScreenSaverQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 1));
}

} // namespace

XScreenSaverSuspender::~XScreenSaverSuspender()
{
    if (m_display)
        XCloseDisplay(m_display);
}

std::optional<Inhibition> XScreenSaverSuspender::inhibit(const QString &, const QString &)
{
    // Only the first inhibition opens a connection; when that fails the count stays at zero, so
    // the next call tries again.
    if (m_held == 0 && !suspend())
        return std::nullopt;
    ++m_held;
    return Inhibition{++m_lastCookie, QString()};
}

bool XScreenSaverSuspender::uninhibit(const Inhibition &)
{
    // An uninhibit with none held returns false and leaves the count at zero, so resume() is never
    // reached without an open display.
    if (m_held == 0)
        return false;
    if (--m_held == 0)
        resume();
    return true;
}

bool XScreenSaverSuspender::suspend()
{
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        return false;
    if (!canSuspend(m_display)) {
        XCloseDisplay(m_display);
        m_display = nullptr;
        return false;
    }
    XScreenSaverSuspend(m_display, True);
    // Waits until the server has handled the suspend request, so the timers are already suspended
    // when inhibit() returns.
    XSync(m_display, False);
    return true;
}

void XScreenSaverSuspender::resume()
{
    XScreenSaverSuspend(m_display, False);
    XCloseDisplay(m_display); // flushes the request
    m_display = nullptr;
}
