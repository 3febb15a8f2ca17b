#pragma once

#include <QString>

#include <optional>

// One inhibition of idle sleep, as the inhibitor that granted it knows it.
struct Inhibition
{
    // The inhibitor's handle for releasing it.
    quint32 cookie = 0;
    // Who keeps it alive: the unique bus name of the service that granted it,
    // or empty when it lives in a connection of this process.
    QString holder;
};

// A way to keep the display from blanking or sleeping while the user is idle.
// Calls block, but never for long.
class SleepInhibitor
{
public:
    virtual ~SleepInhibitor() = default;

    // Keeps the display awake until uninhibit(); nothing when it cannot.
    virtual std::optional<Inhibition> inhibit(const QString &application, const QString &reason) = 0;
    // Ends an inhibition this inhibitor granted; false when that fails.
    virtual bool uninhibit(const Inhibition &inhibition) = 0;
};
