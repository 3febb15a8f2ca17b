/*
 * Runs a screen-saver service program as a child process and follows its ownership of
 * org.freedesktop.ScreenSaver on the session bus. The constructor starts it and waits for the
 * name. calls() drains the child's stdout into call lines, and stop(), also run by the destructor,
 * ends the child and waits until the name is gone.
 */
#include "ScreenSaverProcess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.ScreenSaver");

} // namespace

QString ScreenSaverProcess::standIn()
{
    return QStringLiteral(SCREEN_SAVER_STAND_IN);
}

bool ScreenSaverProcess::nameHasOwner()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(serviceName).value();
}

ScreenSaverProcess::ScreenSaverProcess(const QString &program, const QStringList &arguments, Waiting waiting)
    : m_waiting(waiting)
{
    // Only stderr is forwarded; stdout stays in the pipe for calls().
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, arguments);
    // False if the program fails to start or doesn't own the name within waitForOwner's 5 s.
    m_serving = m_process.waitForStarted() && waitForOwner(true);
}

ScreenSaverProcess::~ScreenSaverProcess()
{
    stop();
}

bool ScreenSaverProcess::isServing() const
{
    return m_serving;
}

QStringList ScreenSaverProcess::calls()
{
    // A call's line is written before its answer, so it is in the pipe by
    // the time the caller has its answer.
    while (m_process.waitForReadyRead(0)) {
    }
    while (m_process.canReadLine()) {
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        // Skips the service's startup line, so the list holds calls only.
        if (line != QLatin1String("ready"))
            m_calls.append(line);
    }
    // Lines accumulate across calls, which is why callers use mid().
    return m_calls;
}

bool ScreenSaverProcess::waitForOwner(bool present) const
{
    QDeadlineTimer deadline(5000);
    while (nameHasOwner() != present) {
        if (deadline.hasExpired())
            return false;
        if (m_waiting == Waiting::Blocked)
            QThread::msleep(10);
        else
            QTest::qWait(10);
    }
    return true;
}

void ScreenSaverProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // Escalates to kill after 2 s.
    if (!m_process.waitForFinished(2000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
    waitForOwner(false);
    m_serving = false;
}
