/*
 * Turns SIGTERM and SIGINT into QCoreApplication::quit(): the signal handler writes one byte into
 * a socket pair, and a notifier reads it on the event loop.
 */
#include "platform/QuitOnTermination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Where the handler writes; a signal handler has no other way to reach us.
volatile sig_atomic_t writeEnd = -1;

constexpr int terminationSignals[] = {SIGTERM, SIGINT};

void onTerminationSignal(int signalNumber)
{
    // write() can change errno, and the code the signal interrupted may be reading it.
    const int savedErrno = errno;
    const char byte = char(signalNumber);
    if (writeEnd >= 0)
        [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = savedErrno;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // System calls that the signal interrupts restart instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : terminationSignals)
        sigaction(signalNumber, &action, nullptr);
}

} // namespace

QuitOnTermination::QuitOnTermination(QObject *parent)
    : QObject(parent)
{
    // Non-blocking, so the handler never stalls on a full buffer. On failure both fds stay -1 and
    // no handler is installed.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_fds) != 0)
        return;
    m_notifier = new QSocketNotifier(m_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnTermination::readSignal);
    writeEnd = m_fds[0];
    setHandler(onTerminationSignal);
}

QuitOnTermination::~QuitOnTermination()
{
    if (m_fds[0] < 0)
        return;
    // The handler is removed first, so none can write to a descriptor that is about to close.
    setHandler(SIG_DFL);
    writeEnd = -1;
    delete m_notifier;
    ::close(m_fds[0]);
    ::close(m_fds[1]);
}

void QuitOnTermination::readSignal()
{
    char bytes[16];
    while (::read(m_fds[1], bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::quit();
}
