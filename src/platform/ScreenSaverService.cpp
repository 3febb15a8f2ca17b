#include "platform/ScreenSaverService.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QThread>

#include <array>
#include <limits>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.ScreenSaver");
const QString interfaceName = QStringLiteral("org.freedesktop.ScreenSaver");

// Most services serve the interface at the first path; xssproxy and older
// KDE releases only at the second and answer UnknownMethod or UnknownObject
// at the first.
const std::array<QString, 2> objectPaths = {
    QStringLiteral("/org/freedesktop/ScreenSaver"),
    QStringLiteral("/ScreenSaver"),
};

bool notServedAtThisPath(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ErrorMessage)
        return false;
    const QDBusError::ErrorType error = QDBusError(reply).type();
    return error == QDBusError::UnknownMethod || error == QDBusError::UnknownObject
        || error == QDBusError::UnknownInterface;
}

std::optional<Inhibition> grantIn(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1
        || reply.arguments().constFirst().metaType() != QMetaType::fromType<uint>())
        return std::nullopt;
    // The reply comes from the owner's unique name: the process that keeps
    // this inhibition, whatever later happens to the well-known name.
    return Inhibition{reply.arguments().constFirst().toUInt(), reply.service()};
}

// The bus connection runs on a thread of its own, so the answer arrives while
// this thread waits, as it would in a blocking call.
bool answeredWithin(const QDBusPendingCall &pending, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!pending.isFinished()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

} // namespace

ScreenSaverService::ScreenSaverService(QObject *parent)
    : QObject(parent)
    , m_bus(QDBusConnection::sessionBus())
    , m_watcher(serviceName, m_bus, QDBusServiceWatcher::WatchForOwnerChange)
{
    connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &ScreenSaverService::ownerChanged);
}

QString ScreenSaverService::owner() const
{
    const QDBusConnectionInterface *bus = m_bus.interface();
    if (!bus)
        return QString();
    const QDBusReply<QString> reply = bus->serviceOwner(serviceName);
    return reply.isValid() ? reply.value() : QString();
}

std::optional<Inhibition> ScreenSaverService::inhibit(const QString &application, const QString &reason)
{
    QDBusMessage reply;
    for (const QString &path : objectPaths) {
        QDBusMessage message = QDBusMessage::createMethodCall(serviceName, path, interfaceName,
                                                              QStringLiteral("Inhibit"));
        message.setArguments({application, reason});
        // Never given up on by the bus: a service that answers after we
        // stopped waiting still grants the inhibition, and only its answer
        // tells us what to release.
        const QDBusPendingCall pending = m_bus.asyncCall(message, std::numeric_limits<int>::max());
        if (!answeredWithin(pending, callTimeoutMs)) {
            releaseWhenGranted(pending);
            return std::nullopt;
        }
        reply = pending.reply();
        if (!notServedAtThisPath(reply))
            break;
    }
    return grantIn(reply);
}

// We have told the caller there is no inhibition, so one granted now is
// nobody's: it would keep the display awake until this process ends.
void ScreenSaverService::releaseWhenGranted(const QDBusPendingCall &inhibit)
{
    auto *watcher = new QDBusPendingCallWatcher(inhibit, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (const auto inhibition = grantIn(watcher->reply()))
            uninhibit(*inhibition);
    });
}

bool ScreenSaverService::uninhibit(const Inhibition &inhibition)
{
    // Sent to the process that granted it, never to whoever owns the name
    // now: a successor may have handed the same cookie to someone else.
    const QDBusMessage reply = call(inhibition.holder, QStringLiteral("UnInhibit"), {inhibition.cookie});
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    // That process is gone, and the inhibition went with it.
    return QDBusError(reply).type() == QDBusError::ServiceUnknown;
}

QDBusMessage ScreenSaverService::call(const QString &destination, const QString &method,
                                      const QVariantList &arguments)
{
    QDBusMessage reply;
    for (const QString &path : objectPaths) {
        QDBusMessage message = QDBusMessage::createMethodCall(destination, path, interfaceName, method);
        message.setArguments(arguments);
        reply = m_bus.call(message, QDBus::Block, callTimeoutMs);
        if (!notServedAtThisPath(reply))
            break;
    }
    return reply;
}
