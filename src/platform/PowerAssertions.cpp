#include "platform/PowerAssertions.h"

#include "platform/ScreenSaverService.h"
#include "platform/WindowSystem.h"
#include "platform/wayland/WaylandIdleInhibitor.h"
#include "platform/x11/XScreenSaverSuspender.h"

#include <algorithm>

struct PowerAssertions::Held
{
    quint32 id = 0;
    QString application;
    QString reason;
    // Null while nothing holds it: its service went away and nothing could
    // take over yet.
    SleepInhibitor *by = nullptr;
    Inhibition inhibition;
};

namespace {

// What keeps the display awake where no screen-saver service answers.
std::unique_ptr<SleepInhibitor> windowSystemInhibitor()
{
    if (WindowSystem::kind() == WindowSystem::Kind::wayland)
        return std::make_unique<WaylandIdleInhibitor>();
    return std::make_unique<XScreenSaverSuspender>();
}

} // namespace

PowerAssertions &PowerAssertions::process()
{
    // Never destroyed: at static destruction Qt's bus machinery is already
    // gone, and the holds end with the process's connections anyway.
    static PowerAssertions *const assertions = new PowerAssertions;
    return *assertions;
}

PowerAssertions::PowerAssertions()
    : m_service(std::make_unique<ScreenSaverService>())
    , m_windowSystemInhibitor(windowSystemInhibitor())
{
    connect(m_service.get(), &ScreenSaverService::ownerChanged, this, &PowerAssertions::serviceOwnerChanged);
}

PowerAssertions::~PowerAssertions() = default;

bool PowerAssertions::create(const QString &application, const QString &reason, quint32 &assertionID)
{
    const auto acquired = acquire(application, reason);
    if (!acquired)
        return false;
    const auto &[by, inhibition] = *acquired;
    m_held.push_back({inhibition.cookie, application, reason, by, inhibition});
    assertionID = inhibition.cookie;
    return true;
}

bool PowerAssertions::release(quint32 assertionID)
{
    const auto last = std::find_if(m_held.rbegin(), m_held.rend(),
                                   [assertionID](const Held &held) { return held.id == assertionID; });
    if (last == m_held.rend())
        return false;
    const Held held = *last;
    m_held.erase(std::next(last).base());
    return !held.by || held.by->uninhibit(held.inhibition);
}

std::optional<std::pair<SleepInhibitor *, Inhibition>> PowerAssertions::acquire(const QString &application,
                                                                                const QString &reason)
{
    for (SleepInhibitor *inhibitor : {static_cast<SleepInhibitor *>(m_service.get()),
                                      m_windowSystemInhibitor.get()}) {
        if (const auto inhibition = inhibitor->inhibit(application, reason))
            return std::pair{inhibitor, *inhibition};
    }
    return std::nullopt;
}

void PowerAssertions::serviceOwnerChanged()
{
    if (m_held.empty())
        return;
    // Who serves it now, not what the signal said: by the time the signal
    // comes, a newer owner may have granted assertions already.
    const QString owner = m_service->owner();
    // A service that fails one assertion is not asked again for the others:
    // each try can take the whole call timeout.
    bool serviceAnswers = !owner.isEmpty();
    for (Held &held : m_held) {
        if (held.by == m_service.get()) {
            if (held.inhibition.holder == owner)
                continue;
            held.by = nullptr;
        }
        if (serviceAnswers)
            serviceAnswers = moveToService(held);
        if (!held.by) {
            if (const auto inhibition = m_windowSystemInhibitor->inhibit(held.application, held.reason)) {
                held.by = m_windowSystemInhibitor.get();
                held.inhibition = *inhibition;
            }
        }
    }
}

bool PowerAssertions::moveToService(Held &held)
{
    const auto inhibition = m_service->inhibit(held.application, held.reason);
    if (!inhibition)
        return false;
    if (held.by)
        held.by->uninhibit(held.inhibition);
    held.by = m_service.get();
    held.inhibition = *inhibition;
    return true;
}
