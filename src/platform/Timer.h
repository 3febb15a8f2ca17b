#pragma once

#include <QDateTime>
#include <QTimer>

#include <functional>
#include <memory>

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
    QDateTime fireDate() const;
    void setFireDate(const QDateTime &date);

private:
    Timer(double interval, bool repeats, Block block);
    void arm();
    void fire();

    QTimer m_qtimer;
    double m_interval;
    bool m_repeats;
    bool m_valid = true;
    Block m_block;
    QDateTime m_fireDate;
    // The event loop's hold on a scheduled timer; dropped when it is
    // invalidated or, for a one-shot timer, after it fired.
    std::shared_ptr<Timer> m_heldWhileScheduled;
};
