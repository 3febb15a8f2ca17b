#pragma once

#include <QDateTime>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A scheduled timer on the main event loop.
//
// - scheduledTimer() starts it at once; while it is scheduled the event loop
//   keeps it alive (it holds a reference to itself), so a caller may drop or
//   replace its own reference and the timer still fires.
// - A one-shot timer is released after it fired once; a repeating one runs
//   until invalidate().
// - setFireDate() moves the next firing: distantFuture() pauses a timer,
//   the current time makes it fire at once and then keep its period.
// - invalidate() stops it for good and drops its block (and with it whatever
//   the block captured); changing the fire date afterwards does nothing.
//
// The fire date is a wall-clock date, but waits are measured on the
// monotonic clock: the wall clock steps (an NTP correction, a manual change,
// a resumed virtual machine), and a timer that waited for a wall-clock date
// would stop for as long as the clock stepped back. A fire date is turned
// into a wait once, when it is set; a step of the wall clock afterwards
// changes nothing about when the timer fires.
class Timer : public std::enable_shared_from_this<Timer>
{
public:
    using Block = std::function<void(Timer &)>;

    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, Block block);
    static QDateTime distantFuture();

    ~Timer();
    Timer(const Timer &) = delete;
    Timer &operator=(const Timer &) = delete;

    void invalidate();
    bool isValid() const;
    bool repeats() const;
    double timeInterval() const;
    // When the timer fires next, as the wall clock read when the date was
    // set or the timer last fired.
    QDateTime fireDate() const;
    void setFireDate(const QDateTime &date);

    // Invalidating this timer invalidates `dependent` too, unless that has
    // ended already. For a timer that belongs to the same piece of work as
    // this one and must not outlive it.
    void addDependent(const std::shared_ptr<Timer> &dependent);

private:
    using Clock = std::chrono::steady_clock;

    Timer(double interval, bool repeats, Block block);
    void scheduleAt(Clock::time_point due);
    void arm();
    void fire();

    QTimer m_qtimer;
    double m_interval;
    bool m_repeats;
    bool m_valid = true;
    Block m_block;
    QDateTime m_fireDate;
    // When the timer is due on the monotonic clock; none while paused.
    std::optional<Clock::time_point> m_due;
    std::vector<std::weak_ptr<Timer>> m_dependents;
    // The event loop's hold on a scheduled timer; dropped when it is
    // invalidated or, for a one-shot timer, after it fired.
    std::shared_ptr<Timer> m_heldWhileScheduled;
};
