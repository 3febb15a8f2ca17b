#pragma once

#include "platform/SleepInhibitor.h"

#include <QObject>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ScreenSaverService;

// The power assertions this process holds: assertions that keep the display,
// and with it the computer, awake. This register is the one place that knows
// what keeps each of them alive.
//
// An assertion is held through the desktop's screen-saver service when one
// answers on the session bus, and otherwise through the window system: the X
// server's screen-saver suspension, or on Wayland the idle-inhibit protocol
// on the application's window (which holds only while that window is
// visible).
//
// Ids are what callers keep, and they never change:
// - held through the service, an assertion takes the service's cookie as its
//   id (xssproxy answers 0, which is a valid id);
// - held through the window system, it takes a serial number, 1, 2, ...
// The service's inhibitions die with the service. When its name gets a new
// owner, every assertion is held again through the new owner under the same
// id (the register maps the id to the new cookie); while the name has no
// owner, assertions it held move to the window system.
//
// Ids can repeat (services count anew after a restart, and cookies and serial
// numbers share one range); release() ends the assertion with that id that
// was created last.
class PowerAssertions : public QObject
{
    Q_OBJECT

public:
    // This process's register. It lives until the process exits; so do the
    // bus and X connections that keep its assertions.
    static PowerAssertions &process();

    PowerAssertions();
    ~PowerAssertions() override;

    // Holds a new assertion on behalf of `application` for `reason` and
    // writes its id; false, with `assertionID` untouched, when nothing could
    // hold it.
    bool create(const QString &application, const QString &reason, quint32 &assertionID);
    // Ends the assertion with that id; false when none with that id is held
    // or ending it failed. Either way it is no longer held afterwards.
    bool release(quint32 assertionID);

private:
    struct Held;

    std::optional<std::pair<SleepInhibitor *, Inhibition>> acquire(const QString &application,
                                                                   const QString &reason);
    void serviceOwnerChanged();
    bool moveToService(Held &held);

    std::unique_ptr<ScreenSaverService> m_service;
    std::unique_ptr<SleepInhibitor> m_windowSystemInhibitor;
    std::vector<Held> m_held;
};
