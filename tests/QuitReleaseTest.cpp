/*
 * Checks what File > Quit releases. It covers screen-saver holds taken by the welcome view's
 * switch, a playing alarm, and that each switch releases its own hold. A ScreenSaverProcess serves
 * on the session bus and records every call it receives. StandardOutputCapture confirms that
 * nothing is printed. Quitting on the last closed window is turned off, so only the application's
 * own quit path ends the event loop.
 */
#include "MainWindowDriver.h"
#include "ScreenSaverProcess.h"
#include "StandardOutputCapture.h"

#include "app/MainWindow.h"
#include "app/WindowGroup.h"
#include "monitor/AlarmSound.h"
#include "monitor/SleepAssertion.h"
#include "platform/AudioPlayer.h"
#include "ui/SliderToggle.h"
#include "ui/WelcomeView.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Counts the recorded calls that begin with UnInhibit, whatever cookie they carry.
int releasesIn(const QStringList &calls)
{
    return int(std::count_if(calls.begin(), calls.end(),
                             [](const QString &call) { return call.startsWith(QStringLiteral("UnInhibit")); }));
}

} // namespace

class QuitReleaseTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void quittingReleasesAHeldAssertionOnce_data();
    void quittingReleasesAHeldAssertionOnce();
    void quittingStopsAPlayingAlarm();
    void everySwitchReleasesItsOwnHold();
};

void QuitReleaseTest::initTestCase()
{
    // The test fails at once when no session bus address is set in the environment.
    QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), "needs a private session bus");
    QApplication::setQuitOnLastWindowClosed(false);
}

void QuitReleaseTest::quittingReleasesAHeldAssertionOnce_data()
{
    QTest::addColumn<QList<bool>>("switches");
    QTest::addColumn<bool>("closeSecondFirst");
    QTest::addColumn<int>("releases");

    // Each row expects one release for every switch that is on.
    QTest::newRow("switch off") << QList<bool>{false} << false << 0;
    QTest::newRow("switch on") << QList<bool>{true} << false << 1;
    QTest::newRow("two windows, both on") << QList<bool>{true, true} << false << 2;
    QTest::newRow("two windows, second on") << QList<bool>{false, true} << false << 1;
    // The first window is minimised, so closing the second keeps the
    // application running; its switch was on, and its assertion goes with
    // the window, before the application quits.
    QTest::newRow("window with switch on closed earlier") << QList<bool>{false, true} << true << 1;
}

void QuitReleaseTest::quittingReleasesAHeldAssertionOnce()
{
    QFETCH(QList<bool>, switches);
    QFETCH(bool, closeSecondFirst);
    QFETCH(int, releases);

    ScreenSaverProcess service(ScreenSaverProcess::standIn(),
                               {QStringLiteral("--path"), QStringLiteral("/org/freedesktop/ScreenSaver")});
    QVERIFY(service.isServing());
    auto group = std::make_unique<WindowGroup>();
    QList<MainWindow *> windows;
    for (bool on : switches) {
        MainWindow *window = group->openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->welcomeView()->sliderToggle()->setIsOn(on);
        windows.append(window);
    }
    // Closing the window whose switch is on releases its hold here, before any quit.
    if (closeSecondFirst) {
        windows.first()->showMinimized();
        windows.last()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(group->windows().size(), 1);
        // This count is checked again after quitting. An unchanged number shows the hold was
        // released only once.
        QCOMPARE(releasesIn(service.calls()), releases);
    }

    StandardOutputCapture output;
    // The lambda captures the window that remains open at the moment it is built.
    QVERIFY(quitsAfter([window = group->windows().first()] { menuAction(window, QStringLiteral("&File"), QStringLiteral("&Quit"))->trigger(); }));
    // A clean quit prints nothing to standard output.
    QCOMPARE(output.text(), QByteArray());
    QCOMPARE(releasesIn(service.calls()), releases);
}

void QuitReleaseTest::quittingStopsAPlayingAlarm()
{
    WindowGroup group;
    MainWindow *window = group.openWindow();
    playDogSound();
    // audioPlayer is set only while the alarm plays, so without a sound server the test stops
    // here.
    QVERIFY2(audioPlayer, "no sound server to play the alarm on");
    QVERIFY(quitsAfter([window] { menuAction(window, QStringLiteral("&File"), QStringLiteral("&Quit"))->trigger(); }));
    // Quitting must clear the player.
    QVERIFY(!audioPlayer);
}

// Two windows, both switches on, then both off: the second window's
// assertion must not hide the first's, or the display stays awake while both
// switches say the computer may sleep.
void QuitReleaseTest::everySwitchReleasesItsOwnHold()
{
    ScreenSaverProcess service(ScreenSaverProcess::standIn());
    QVERIFY(service.isServing());
    WindowGroup group;
    SliderToggle *first = group.openWindow()->welcomeView()->sliderToggle();
    SliderToggle *second = group.openWindow()->welcomeView()->sliderToggle();

    StandardOutputCapture output;
    first->setIsOn(true);
    second->setIsOn(true);
    // After two switches are turned on, assertionID has reached 2.
    QCOMPARE(assertionID, 2u);
    first->setIsOn(false);
    second->setIsOn(false);
    QCOMPARE(output.text(), QByteArray());
    // Each hold gets its own cookie, and the holds are released in the order the switches were
    // turned off.
    QCOMPARE(service.calls(), QStringList({"Inhibit Tarnwick|Prevent system sleep = 1",
                                           "Inhibit Tarnwick|Prevent system sleep = 2", "UnInhibit 1",
                                           "UnInhibit 2"}));
}

QTEST_MAIN(QuitReleaseTest)
#include "QuitReleaseTest.moc"
