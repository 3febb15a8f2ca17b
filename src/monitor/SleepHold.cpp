#include "monitor/SleepHold.h"

#include "monitor/SleepAssertion.h"

SleepHold::~SleepHold()
{
    release();
}

void SleepHold::preventSleep(bool enable)
{
    if (enable) {
        // The switch alternates, so this holds nothing yet; should it, the
        // old assertion goes rather than being forgotten.
        release();
        quint32 id = 0;
        if (createSleepAssertion(id))
            m_heldID = id;
        return;
    }
    // Without an id (the creation failed) the release fails, as for an id
    // that is not held, and frees nobody else's assertion.
    const std::optional<quint32> id = m_heldID;
    m_heldID.reset();
    releaseSleepAssertion(id);
}

void SleepHold::release()
{
    if (!m_heldID)
        return;
    preventSleep(false);
}
