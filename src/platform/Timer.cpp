#include "platform/Timer.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

using Milliseconds = std::chrono::milliseconds;

// QTimer takes an int of milliseconds; longer waits are cut into pieces and
// re-checked when each piece ends.
constexpr qint64 longestSingleWaitMs = std::numeric_limits<int>::max() / 2;

// A fire date this far ahead means "paused": the timer is not armed at all.
constexpr qint64 pausedBeyondMs = qint64(100) * 365 * 24 * 3600 * 1000;

qint64 intervalMs(double seconds)
{
    return std::max<qint64>(0, qint64(seconds * 1000.0 + 0.5));
}

} // namespace

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, Block block)
{
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(block)));
    timer->m_heldWhileScheduled = timer;
    timer->scheduleAt(Clock::now() + Milliseconds(intervalMs(interval)));
    return timer;
}

QDateTime Timer::distantFuture()
{
    return QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC);
}

Timer::Timer(double interval, bool repeats, Block block)
    : m_interval(interval)
    , m_repeats(repeats)
    , m_block(std::move(block))
{
    m_qtimer.setSingleShot(true);
    QObject::connect(&m_qtimer, &QTimer::timeout, [this] { fire(); });
}

Timer::~Timer() = default;

void Timer::invalidate()
{
    if (!m_valid)
        return;
    m_valid = false;
    m_qtimer.stop();
    // Releasing the block can release the last outside reference to this
    // timer's owner; keep ourselves alive until the function returns.
    auto self = std::move(m_heldWhileScheduled);
    m_block = nullptr;
    for (const std::weak_ptr<Timer> &dependent : std::exchange(m_dependents, {}))
        if (const std::shared_ptr<Timer> timer = dependent.lock())
            timer->invalidate();
}

bool Timer::isValid() const
{
    return m_valid;
}

bool Timer::repeats() const
{
    return m_repeats;
}

double Timer::timeInterval() const
{
    return m_interval;
}

QDateTime Timer::fireDate() const
{
    return m_fireDate;
}

void Timer::setFireDate(const QDateTime &date)
{
    if (!m_valid)
        return;
    const qint64 wait = QDateTime::currentDateTimeUtc().msecsTo(date);
    if (wait >= pausedBeyondMs) {
        m_fireDate = date.toUTC();
        m_due.reset();
        m_qtimer.stop();
        return;
    }
    scheduleAt(Clock::now() + Milliseconds(std::max<qint64>(wait, 0)));
}

void Timer::addDependent(const std::shared_ptr<Timer> &dependent)
{
    if (!m_valid) {
        dependent->invalidate();
        return;
    }
    m_dependents.push_back(dependent);
}

// The fire date shown for a due time: the wall clock's reading now plus
// the wait that is left.
void Timer::scheduleAt(Clock::time_point due)
{
    m_due = due;
    m_fireDate = QDateTime::currentDateTimeUtc().addMSecs(
        std::chrono::duration_cast<Milliseconds>(due - Clock::now()).count());
    arm();
}

void Timer::arm()
{
    if (!m_due) {
        m_qtimer.stop();
        return;
    }
    // Rounded up: a wake before the due time only arms again.
    const auto wait = std::chrono::ceil<Milliseconds>(*m_due - Clock::now()).count();
    m_qtimer.start(int(std::clamp<qint64>(wait, 0, longestSingleWaitMs)));
}

void Timer::fire()
{
    if (!m_valid || !m_due)
        return;
    const Clock::time_point now = Clock::now();
    if (now < *m_due) {
        arm(); // an early wake, or a long wait that was cut into pieces
        return;
    }

    auto self = shared_from_this();
    if (m_repeats) {
        // Keep the period measured from the planned firing, skipping the
        // firings that were missed.
        const Clock::duration period = Milliseconds(std::max<qint64>(1, intervalMs(m_interval)));
        Clock::time_point next = *m_due + period;
        if (next <= now)
            next = now + period - (now - *m_due) % period;
        scheduleAt(next);
    }

    // A copy: the block may invalidate this timer, which drops m_block.
    const Block block = m_block;
    if (block)
        block(*this);

    if (!m_repeats)
        invalidate();
}
