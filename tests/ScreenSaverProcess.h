#pragma once

#include <QProcess>
#include <QStringList>

// A screen-saver service (org.freedesktop.ScreenSaver) run in a process of
// its own for as long as this object lives: a blocking call from the test's
// thread to a service that same thread served would never get its answer.
class ScreenSaverProcess
{
public:
    // The stand-in service built with the tests, with its options.
    static QString standIn();

    // How starting and stopping wait for the bus: running the event loop, or
    // blocked, as a main thread busy elsewhere would be, so that owner-change
    // signals reach this process's receivers only later.
    enum class Waiting { ProcessingEvents, Blocked };

    ScreenSaverProcess(const QString &program, const QStringList &arguments = {},
                       Waiting waiting = Waiting::ProcessingEvents);
    ~ScreenSaverProcess();
    ScreenSaverProcess(const ScreenSaverProcess &) = delete;
    ScreenSaverProcess &operator=(const ScreenSaverProcess &) = delete;

    // True once the process owns the service's name on the session bus.
    bool isServing() const;
    // The lines the process printed so far (the stand-in prints one per call).
    QStringList calls();
    // Ends the process and waits until the bus has forgotten it.
    void stop();

    static bool nameHasOwner();

private:
    bool waitForOwner(bool present) const;

    Waiting m_waiting;
    QProcess m_process;
    QStringList m_calls;
    bool m_serving = false;
};
