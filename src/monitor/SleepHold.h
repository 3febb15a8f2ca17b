#pragma once

#include <QtGlobal>

#include <optional>

// One switch's share in keeping the display awake: the assertion that this
// switch created and has not released. Every main window has its own switch,
// and a second window's assertion must not take the place of the first's in
// the one process-wide assertionID, or the first would never be released
// and the display would stay awake after both switches say it may sleep.
class SleepHold
{
public:
    SleepHold() = default;
    // A window that closes with its switch on lets its assertion go.
    ~SleepHold();
    SleepHold(const SleepHold &) = delete;
    SleepHold &operator=(const SleepHold &) = delete;

    // The switch's change handler, as preventSleep: true creates an assertion
    // (its id also goes into assertionID), false releases the one this switch
    // created. Failures print preventSleep's lines.
    void preventSleep(bool enable);
    // Releases this switch's assertion, if it holds one.
    void release();

    bool isHeld() const { return m_heldID.has_value(); }

private:
    std::optional<quint32> m_heldID;
};
