#include "platform/Timer.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>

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

QTEST_GUILESS_MAIN(TimerTest)
#include "TimerTest.moc"
