#include "platform/Timer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

constexpr qint64 ticksPeriodMs = 200; // TimerTicks' period

// TimerTicks in a child process whose wall clock alone is moved by
// libfaketime: the offset is read from a file on every clock reading, so
// writing the file steps the clock of the running process. The monotonic
// clock is left alone, as a real step of the system clock leaves it.
class SteppedClockTicks
{
public:
    SteppedClockTicks()
        : m_offsetFile(m_dir.filePath(QStringLiteral("offset")))
    {
        setOffset("+0");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LIBFAKETIME));
        env.insert(QStringLiteral("FAKETIME_TIMESTAMP_FILE"), m_offsetFile);
        env.insert(QStringLiteral("FAKETIME_NO_CACHE"), QStringLiteral("1"));
        env.insert(QStringLiteral("DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
        // In the sanitizer build the preloaded library comes before the
        // sanitizer's runtime, which is fine for this process.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   (asan.isEmpty() ? QString() : asan + QLatin1Char(':'))
                       + QStringLiteral("verify_asan_link_order=0"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(TIMER_TICKS));
    }

    ~SteppedClockTicks()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    bool started() { return m_process.waitForStarted(); }

    // "+0", "-120" (two minutes back), "+120"...
    void setOffset(const QByteArray &offset)
    {
        QFile file(m_offsetFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(offset + '\n');
    }

    struct Tick
    {
        qint64 wallClockMs; // the child's wall clock when the tick ran
        qint64 fireDateMs;  // the timer's next fire date, as it read then
    };

    // The next tick, or nothing when none came within timeoutMs.
    std::optional<Tick> nextTick(int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        while (!m_process.canReadLine()) {
            const qint64 left = timeoutMs - waited.elapsed();
            if (left <= 0 || !m_process.waitForReadyRead(int(left)))
                return std::nullopt;
        }
        const QList<QByteArray> fields = m_process.readLine().trimmed().split(' ');
        if (fields.size() != 3 || fields[0] != "tick")
            return std::nullopt;
        return Tick{fields[1].toLongLong(), fields[2].toLongLong()};
    }

private:
    QTemporaryDir m_dir;
    QString m_offsetFile;
    QProcess m_process;
};

} // namespace

class TimerTest : public QObject
{
    Q_OBJECT

private slots:
    void oneShotFiresOnceAndIsReleased();
    void repeatingTimerRunsUntilInvalidated();
    void invalidateDropsTheBlock();
    void distantFuturePausesAndNowFiresAtOnce();
    void fireDateOfAnInvalidatedTimerDoesNothing();
    void blockReceivesItsTimerAndMayInvalidateIt();
    void keepsItsPeriodWhenTheWallClockSteps_data();
    void keepsItsPeriodWhenTheWallClockSteps();
    void invalidatingATimerInvalidatesItsDependents();
};

void TimerTest::oneShotFiresOnceAndIsReleased()
{
    int firings = 0;
    std::weak_ptr<Timer> weak;
    {
        // The caller keeps no reference: the event loop keeps it alive.
        weak = Timer::scheduledTimer(0.01, false, [&](Timer &) { ++firings; });
    }
    QVERIFY(!weak.expired());
    QTRY_COMPARE(firings, 1);
    QTRY_VERIFY(weak.expired());
    QTest::qWait(30);
    QCOMPARE(firings, 1);
}

void TimerTest::repeatingTimerRunsUntilInvalidated()
{
    int firings = 0;
    auto timer = Timer::scheduledTimer(0.01, true, [&](Timer &) { ++firings; });
    QTRY_VERIFY(firings >= 3);
    QVERIFY(timer->isValid());
    timer->invalidate();
    QVERIFY(!timer->isValid());
    const int atInvalidation = firings;
    QTest::qWait(50);
    QCOMPARE(firings, atInvalidation);
}

void TimerTest::invalidateDropsTheBlock()
{
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> weakCaptured = captured;
    auto timer = Timer::scheduledTimer(60, true, [captured](Timer &) { ++*captured; });
    captured.reset();
    QVERIFY(!weakCaptured.expired());
    timer->invalidate();
    QVERIFY(weakCaptured.expired());
}

void TimerTest::distantFuturePausesAndNowFiresAtOnce()
{
    int firings = 0;
    auto timer = Timer::scheduledTimer(0.3, true, [&](Timer &) { ++firings; });
    timer->setFireDate(Timer::distantFuture());
    QCOMPARE(timer->fireDate(), Timer::distantFuture());
    QTest::qWait(500);
    QCOMPARE(firings, 0);

    QElapsedTimer clock;
    clock.start();
    timer->setFireDate(QDateTime::currentDateTimeUtc());
    QTRY_COMPARE_WITH_TIMEOUT(firings, 1, 1000);
    QVERIFY2(clock.elapsed() < 250, "resuming did not fire at once");
    // ...and then it keeps its period from there.
    QVERIFY(timer->fireDate() > QDateTime::currentDateTimeUtc());
    QTRY_COMPARE_WITH_TIMEOUT(firings, 2, 2000);
    QVERIFY(clock.elapsed() >= 250);
    timer->invalidate();
}

void TimerTest::fireDateOfAnInvalidatedTimerDoesNothing()
{
    int firings = 0;
    auto timer = Timer::scheduledTimer(60, true, [&](Timer &) { ++firings; });
    timer->invalidate();
    timer->setFireDate(QDateTime::currentDateTimeUtc());
    QTest::qWait(50);
    QCOMPARE(firings, 0);
}

void TimerTest::blockReceivesItsTimerAndMayInvalidateIt()
{
    Timer *seen = nullptr;
    std::weak_ptr<Timer> weak = Timer::scheduledTimer(0.01, true, [&](Timer &timer) {
        seen = &timer;
        timer.invalidate();
    });
    Timer *expected = weak.lock().get();
    QTRY_VERIFY(seen != nullptr);
    QCOMPARE(seen, expected);
    QTRY_VERIFY(weak.expired());
}

void TimerTest::keepsItsPeriodWhenTheWallClockSteps_data()
{
    QTest::addColumn<QByteArray>("offset");
    QTest::addColumn<qint64>("stepMs");

    QTest::newRow("two minutes back") << QByteArray("-120") << qint64(-120'000);
    QTest::newRow("two minutes forward") << QByteArray("+120") << qint64(120'000);
    QTest::newRow("a day back") << QByteArray("-1d") << qint64(-86'400'000);
}

void TimerTest::keepsItsPeriodWhenTheWallClockSteps()
{
    QFETCH(QByteArray, offset);
    QFETCH(qint64, stepMs);

    SteppedClockTicks ticks;
    QVERIFY(ticks.started());
    for (int i = 0; i < 3; ++i)
        QVERIFY2(ticks.nextTick(5000), "the timer did not run before the step");

    ticks.setOffset(offset);
    QElapsedTimer sinceStep;
    sinceStep.start();
    // Generous for a loaded machine, and far below any step.
    constexpr int slackMs = 1500;
    std::optional<SteppedClockTicks::Tick> tick;
    for (int i = 0; i < 5; ++i) {
        tick = ticks.nextTick(ticksPeriodMs + slackMs);
        QVERIFY2(tick, qPrintable(QStringLiteral("tick %1 after the step did not come").arg(i + 1)));
    }
    QVERIFY(sinceStep.elapsed() <= 5 * ticksPeriodMs + slackMs);
    // The step really reached the child: its wall clock is off by the step.
    const qint64 offBy = tick->wallClockMs - QDateTime::currentMSecsSinceEpoch();
    QVERIFY2(qAbs(offBy - stepMs) < 10'000, qPrintable(QStringLiteral("the child's clock is off by %1 ms").arg(offBy)));
    // The fire date still tells when the next tick comes, on the clock as it
    // reads now.
    const qint64 ahead = tick->fireDateMs - tick->wallClockMs;
    QVERIFY2(ahead > 0 && ahead <= ticksPeriodMs + 50, qPrintable(QStringLiteral("fire date %1 ms ahead").arg(ahead)));
}

void TimerTest::invalidatingATimerInvalidatesItsDependents()
{
    int dependentFirings = 0;
    auto owner = Timer::scheduledTimer(60, true, [](Timer &) {});
    std::weak_ptr<Timer> dependent = Timer::scheduledTimer(0.05, false, [&](Timer &) { ++dependentFirings; });
    owner->addDependent(dependent.lock());
    owner->invalidate();
    // Cancelled, not merely ignored: the event loop let go of it at once.
    QVERIFY(dependent.expired());
    QTest::qWait(150);
    QCOMPARE(dependentFirings, 0);

    // A dependent added to a timer that has ended ends at once.
    auto late = Timer::scheduledTimer(60, false, [](Timer &) {});
    owner->addDependent(late);
    QVERIFY(!late->isValid());
}

QTEST_GUILESS_MAIN(TimerTest)
#include "TimerTest.moc"
