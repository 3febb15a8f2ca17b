#pragma once

#include "platform/SleepInhibitor.h"

struct _XDisplay;

// Suspends the X server's screen-saver and DPMS timers while any inhibition
// is held: for X11 desktops that run no screen-saver service. The
// suspension belongs to an X connection of our own, opened on $DISPLAY with
// the first inhibition and closed with the last, so the server lifts it by
// itself should the process die.
//
// The server cannot tell one suspension from another, so cookies are only
// serial numbers (1, 2, ...); any cookie ends one of the inhibitions held.
class XScreenSaverSuspender : public SleepInhibitor
{
public:
    XScreenSaverSuspender() = default;
    ~XScreenSaverSuspender() override;
    XScreenSaverSuspender(const XScreenSaverSuspender &) = delete;
    XScreenSaverSuspender &operator=(const XScreenSaverSuspender &) = delete;

    std::optional<Inhibition> inhibit(const QString &application, const QString &reason) override;
    bool uninhibit(const Inhibition &inhibition) override;

private:
    bool suspend();
    void resume();

    _XDisplay *m_display = nullptr;
    int m_held = 0;
    quint32 m_lastCookie = 0;
};
