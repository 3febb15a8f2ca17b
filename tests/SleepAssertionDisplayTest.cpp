/*
 * Checks that holding the sleep assertion keeps the X server's screen saver from coming on.
 * Switching on with printedBy(true) must print nothing and set assertionID, the screen saver must
 * stay off past its shortened timeout, and after printedBy(false) it must come on again. One row
 * runs with no service on the bus, the other with a separate service process. ShortScreenSaver
 * shortens the timeout only while it lives and restores the server's settings afterwards.
 */
#include "ScreenSaverProcess.h"
#include "support/SleepOutput.h"

#include "monitor/SleepAssertion.h"

#include <QTest>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <memory>

namespace {

// The X server's screen saver with a 2-second timeout while this lives; the
// server's own settings come back afterwards, as other tests share it.
class ShortScreenSaver
{
public:
    static constexpr int timeoutMs = 2000;

    // With no display every X call would get a null Display, so the constructor returns early and
    // the test checks isOpen.
    ShortScreenSaver()
        : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        XGetScreenSaver(m_display, &m_timeout, &m_interval, &m_preferBlanking, &m_allowExposures);
        // XSetScreenSaver takes whole seconds, so the 2000 ms become 2; an interval of 0 is used.
        XSetScreenSaver(m_display, timeoutMs / 1000, 0, m_preferBlanking, m_allowExposures);
        XSync(m_display, False);
    }

    ~ShortScreenSaver()
    {
        if (!m_display)
            return;
        XSetScreenSaver(m_display, m_timeout, m_interval, m_preferBlanking, m_allowExposures);
        // The reset follows the restore so a screen saver this test left on does not stay on for
        // later tests.
        XForceScreenSaver(m_display, ScreenSaverReset);
        XCloseDisplay(m_display);
    }

    ShortScreenSaver(const ShortScreenSaver &) = delete;
    ShortScreenSaver &operator=(const ShortScreenSaver &) = delete;

    bool isOpen() const { return m_display; }

    // Turns it off and starts the idle time anew, as user input would.
    void wake()
    {
        XForceScreenSaver(m_display, ScreenSaverReset);
        XSync(m_display, False);
    }

    bool isOn()
    {
        XScreenSaverInfo info{};
        XScreenSaverQueryInfo(m_display, DefaultRootWindow(m_display), &info);
        return info.state == ScreenSaverOn;
    }

private:
    Display *m_display;
    int m_timeout = 0;
    int m_interval = 0;
    int m_preferBlanking = 0;
    int m_allowExposures = 0;
};

} // namespace

class SleepAssertionDisplayTest : public QObject
{
    Q_OBJECT

private slots:
    void screenSaverStaysOffWhileHeld_data();
    void screenSaverStaysOffWhileHeld();
};

void SleepAssertionDisplayTest::screenSaverStaysOffWhileHeld_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<quint32>("expectedID");
    // The suspension's first serial number.
    QTest::newRow("no screen-saver service: the X server suspends it") << QString() << 1u;
    // xssproxy hands out cookies from 0 and suspends the X screen saver itself.
    QTest::newRow("xssproxy") << "xssproxy" << 0u;
}

void SleepAssertionDisplayTest::screenSaverStaysOffWhileHeld()
{
    QFETCH(QString, service);
    QFETCH(quint32, expectedID);
    std::unique_ptr<ScreenSaverProcess> serviceProcess;
    // A named service is started as its own process. With none, the row first requires that
    // nothing owns the name, because its expected id depends on that.
    if (!service.isEmpty()) {
        serviceProcess = std::make_unique<ScreenSaverProcess>(service);
        QVERIFY(serviceProcess->isServing());
    } else {
        QVERIFY2(!ScreenSaverProcess::nameHasOwner(), "a screen-saver service is on the bus");
    }
    ShortScreenSaver screenSaver;
    QVERIFY2(screenSaver.isOpen(), "needs an X display");

    QCOMPARE(printedBy(true), QByteArray());
    QCOMPARE(assertionID, expectedID);
    // Restarts the idle time so the wait below covers a full timeout from now.
    screenSaver.wake();
    // Waits the 2 s timeout plus a 600 ms margin, after which the screen saver must still be off.
    QTest::qWait(ShortScreenSaver::timeoutMs + 600);
    QVERIFY2(!screenSaver.isOn(), "the screen saver came on while the assertion was held");

    QCOMPARE(printedBy(false), QByteArray());
    // Once released it must come on within one timeout plus 2 s, counted from the last wake.
    QTRY_VERIFY_WITH_TIMEOUT(screenSaver.isOn(), ShortScreenSaver::timeoutMs + 2000);
}

QTEST_GUILESS_MAIN(SleepAssertionDisplayTest)
#include "SleepAssertionDisplayTest.moc"
