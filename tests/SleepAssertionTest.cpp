/*
 * Drives preventSleep against screen-saver service processes on a private session bus. Each case
 * checks what it prints (through printedBy), the global assertionID it leaves and the exact calls
 * the service logged. The service's options set its object path, its first cookie and how it
 * answers Inhibit and UnInhibit, so rows can expect specific ids. assertionID and PowerAssertions
 * are shared by the whole process, so test order matters: the second test relies on running before
 * any creation. initTestCase insists that nothing else owns the name, since each test starts its
 * own service.
 */
#include "ScreenSaverProcess.h"
#include "StandardOutputCapture.h"

#include "monitor/SleepAssertion.h"
#include "platform/PowerAssertions.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

// The exact line the service logs for preventSleep's Inhibit; checks append " = <cookie>".
const QString inhibitCall = QStringLiteral("Inhibit Tarnwick|Prevent system sleep");
const QByteArray creationError = "Error preventing system sleep\n";
const QByteArray releaseError = "Error releasing system sleep assertion\n";

// Option list setting the object path and the first cookie handed out, with later cookies counting
// up from it.
QStringList standInOptions(const QString &path, uint firstCookie)
{
    return {QStringLiteral("--path"), path, QStringLiteral("--first-cookie"), QString::number(firstCookie)};
}

// Returns everything preventSleep(enable) wrote to standard output while the capture lived, so an
// empty result means it went through silently.
QByteArray printedBy(bool enable)
{
    StandardOutputCapture output;
    preventSleep(enable);
    return output.text();
}

// Hides the X display from whatever opens one while it lives.
class WithoutXDisplay
{
public:
    WithoutXDisplay()
        : m_display(qgetenv("DISPLAY"))
    {
        qunsetenv("DISPLAY");
    }
    ~WithoutXDisplay() { qputenv("DISPLAY", m_display); }

private:
    QByteArray m_display;
};

} // namespace

class SleepAssertionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void releaseBeforeAnyCreationFailsAndFreesNothing();
    void onHoldsAndOffReleasesTheSameId_data();
    void onHoldsAndOffReleasesTheSameId();
    void secondCreationOverwritesTheIdAndOnlyItIsReleased();
    void failuresPrintOneLineAndReturnSoon_data();
    void failuresPrintOneLineAndReturnSoon();
    void restartedServiceHoldsTheAssertionAgain_data();
    void restartedServiceHoldsTheAssertionAgain();
    void lateOwnerChangesLeaveANewerHoldAlone();
    void lateGrantIsReleasedWhenItArrives();
};

void SleepAssertionTest::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), "needs a private session bus");
    QVERIFY2(!ScreenSaverProcess::nameHasOwner(), "a screen-saver service is already on the bus");
}

void SleepAssertionTest::releaseBeforeAnyCreationFailsAndFreesNothing()
{
    // Nothing in this process has created an assertion yet, so the id still holds its initial 0.
    QCOMPARE(assertionID, 0u);
    // This service's first cookie is 0 too: the release must not reach it.
    ScreenSaverProcess service(ScreenSaverProcess::standIn(),
                               standInOptions(QStringLiteral("/org/freedesktop/ScreenSaver"), 0));
    QVERIFY(service.isServing());

    // A release before any creation prints the release error and sends nothing, as the final call
    // list shows.
    QCOMPARE(printedBy(false), releaseError);
    QCOMPARE(printedBy(true), QByteArray());
    // The service's first cookie is 0, so the id stays 0; releasing it now succeeds silently and
    // logs UnInhibit 0.
    QCOMPARE(assertionID, 0u);
    QCOMPARE(printedBy(false), QByteArray());
    QCOMPARE(service.calls(), QStringList({inhibitCall + " = 0", "UnInhibit 0"}));
}

void SleepAssertionTest::onHoldsAndOffReleasesTheSameId_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<uint>("cookie");
    QTest::newRow("served at /org/freedesktop/ScreenSaver") << "/org/freedesktop/ScreenSaver" << 41u;
    // as xssproxy serves it
    QTest::newRow("served at /ScreenSaver only") << "/ScreenSaver" << 7u;
}

void SleepAssertionTest::onHoldsAndOffReleasesTheSameId()
{
    QFETCH(QString, path);
    QFETCH(uint, cookie);
    ScreenSaverProcess service(ScreenSaverProcess::standIn(), standInOptions(path, cookie));
    QVERIFY(service.isServing());

    QCOMPARE(printedBy(true), QByteArray());
    QCOMPARE(assertionID, cookie);
    // Exactly one Inhibit, answered with the configured cookie, for example " = 41".
    QCOMPARE(service.calls(), QStringList({inhibitCall + QStringLiteral(" = %1").arg(cookie)}));

    QCOMPARE(printedBy(false), QByteArray());
    // A release leaves assertionID unchanged.
    QCOMPARE(assertionID, cookie);
    // calls() accumulates, so mid(1) skips the Inhibit line.
    QCOMPARE(service.calls().mid(1), QStringList({QStringLiteral("UnInhibit %1").arg(cookie)}));
}

void SleepAssertionTest::secondCreationOverwritesTheIdAndOnlyItIsReleased()
{
    ScreenSaverProcess service(ScreenSaverProcess::standIn(),
                               standInOptions(QStringLiteral("/org/freedesktop/ScreenSaver"), 1));
    QVERIFY(service.isServing());

    preventSleep(true);
    preventSleep(true);
    // The second creation gets cookie 2 and replaces id 1 without releasing it.
    QCOMPARE(assertionID, 2u);
    QCOMPARE(printedBy(false), QByteArray());
    // The same id again: it is no longer held.
    QCOMPARE(printedBy(false), releaseError);
    QCOMPARE(assertionID, 2u);
    QCOMPARE(service.calls(), QStringList({inhibitCall + " = 1", inhibitCall + " = 2", "UnInhibit 2"}));

    // The first stays held until someone releases it by its id.
    QVERIFY(PowerAssertions::process().release(1));
    // The first three lines were already checked above.
    QCOMPARE(service.calls().mid(3), QStringList({"UnInhibit 1"}));
}

void SleepAssertionTest::failuresPrintOneLineAndReturnSoon_data()
{
    QTest::addColumn<QStringList>("service");
    QTest::addColumn<QByteArray>("creationPrints");
    QTest::addColumn<QByteArray>("releasePrints");

    const QString standIn = ScreenSaverProcess::standIn();
    // With no service, both directions print their error line.
    QTest::newRow("no service") << QStringList() << creationError << releaseError;
    QTest::newRow("service refuses to inhibit")
        << QStringList({standIn, "--inhibit", "error"}) << creationError << releaseError;
    // Even an Inhibit that is never answered must let creation return inside the 2500 ms check.
    QTest::newRow("service never answers inhibit")
        << QStringList({standIn, "--inhibit", "never"}) << creationError << releaseError;
    // In these two rows creation succeeds; only the release fails.
    QTest::newRow("service refuses to release")
        << QStringList({standIn, "--uninhibit", "error"}) << QByteArray() << releaseError;
    QTest::newRow("service never answers release")
        << QStringList({standIn, "--uninhibit", "never"}) << QByteArray() << releaseError;
}

void SleepAssertionTest::failuresPrintOneLineAndReturnSoon()
{
    QFETCH(QStringList, service);
    QFETCH(QByteArray, creationPrints);
    QFETCH(QByteArray, releasePrints);
    // With no X display there is nothing to fall back on.
    const WithoutXDisplay withoutXDisplay;
    std::unique_ptr<ScreenSaverProcess> process;
    if (!service.isEmpty()) {
        process = std::make_unique<ScreenSaverProcess>(service.first(), service.mid(1));
        QVERIFY(process->isServing());
    }

    // A marker: a failed creation must leave it untouched.
    assertionID = 99;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(printedBy(true), creationPrints);
    // Bounds how long an unanswered call may hold up the caller.
    QVERIFY2(clock.elapsed() < 2500, "the creation blocked too long");
    if (!creationPrints.isEmpty())
        QCOMPARE(assertionID, 99u);

    clock.restart();
    QCOMPARE(printedBy(false), releasePrints);
    QVERIFY2(clock.elapsed() < 2500, "the release blocked too long");
}

void SleepAssertionTest::restartedServiceHoldsTheAssertionAgain_data()
{
    QTest::addColumn<bool>("xDisplay");
    QTest::newRow("the X server takes over meanwhile") << true;
    QTest::newRow("nothing can take over meanwhile") << false;
}

void SleepAssertionTest::restartedServiceHoldsTheAssertionAgain()
{
    QFETCH(bool, xDisplay);
    // The optional lets the row decide whether DISPLAY is hidden for the rest of the test.
    std::optional<WithoutXDisplay> withoutXDisplay;
    if (!xDisplay)
        withoutXDisplay.emplace();
    const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");
    auto first = std::make_unique<ScreenSaverProcess>(ScreenSaverProcess::standIn(), standInOptions(path, 10));
    QVERIFY(first->isServing());
    preventSleep(true);
    QCOMPARE(assertionID, 10u);
    // Destroying the process stops it and waits until the name is released, so the hold granted
    // under cookie 10 goes with it.
    first.reset();
    QTest::qWait(100); // time to see the service gone before the next one comes

    ScreenSaverProcess second(ScreenSaverProcess::standIn(), standInOptions(path, 70));
    QVERIFY(second.isServing());
    // preventSleep is not called again, yet the new service receives an Inhibit within 3 s and
    // grants 70. The hold is re-established on its own.
    QTRY_COMPARE_WITH_TIMEOUT(second.calls(), QStringList({inhibitCall + " = 70"}), 3000);

    // The id the switch knows still releases it.
    QCOMPARE(assertionID, 10u);
    // Releasing by the old id 10 still ends the new hold: the service logs UnInhibit 70.
    QCOMPARE(printedBy(false), QByteArray());
    QCOMPARE(second.calls().mid(1), QStringList({"UnInhibit 70"}));
}

void SleepAssertionTest::lateOwnerChangesLeaveANewerHoldAlone()
{
    const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");
    const auto blocked = ScreenSaverProcess::Waiting::Blocked;
    // Blocked waiting keeps this thread from handling the bus's owner-change signals while the
    // first service goes and the second arrives.
    auto first = std::make_unique<ScreenSaverProcess>(ScreenSaverProcess::standIn(), standInOptions(path, 10), blocked);
    QVERIFY(first->isServing());
    first.reset();
    ScreenSaverProcess second(ScreenSaverProcess::standIn(), standInOptions(path, 70), blocked);
    QVERIFY(second.isServing());

    // Switched on before this process has seen the service restart.
    QCOMPARE(printedBy(true), QByteArray());
    // Cookie 70 shows the Inhibit reached the second service while the signals were still pending.
    QCOMPARE(assertionID, 70u);
    // Its signals are read by the time a later bus call returns.
    QVERIFY(ScreenSaverProcess::nameHasOwner());
    // Gives the now-read owner-change signals time to be handled before the release.
    QTest::qWait(100);

    QCOMPARE(printedBy(false), QByteArray());
    // Exactly one Inhibit and one UnInhibit: the late signals must neither add a second hold nor
    // release 70 early.
    QCOMPARE(second.calls(), QStringList({inhibitCall + " = 70", "UnInhibit 70"}));
}

void SleepAssertionTest::lateGrantIsReleasedWhenItArrives()
{
    // The service grants Inhibit only after 1500 ms, with cookie 5.
    ScreenSaverProcess service(ScreenSaverProcess::standIn(),
                               {QStringLiteral("--inhibit"), QStringLiteral("late"), QStringLiteral("--late-ms"),
                                QStringLiteral("1500"), QStringLiteral("--first-cookie"), QStringLiteral("5")});
    QVERIFY(service.isServing());

    // The service is too slow: the X server holds the assertion instead.
    QCOMPARE(printedBy(true), QByteArray());
    // Its grant, when it comes, is nobody's and goes at once.
    QTRY_COMPARE_WITH_TIMEOUT(service.calls(), QStringList({inhibitCall + " = 5 (late)", "UnInhibit 5"}), 4000);

    QCOMPARE(printedBy(false), QByteArray());
    // The release logs no further call, so the list stays at the two lines above.
    QCOMPARE(service.calls().size(), 2);
}

QTEST_GUILESS_MAIN(SleepAssertionTest)
#include "SleepAssertionTest.moc"
