/*
 * Runs the desktop portal's screen-cast handshake over the session bus: CreateSession,
 * SelectSources and Start each return a Request whose Response signal carries the answer, and
 * m_step records which answer onResponse() expects next. request() starts each step, the Start
 * answer yields the shared monitors, and openPipeWireRemote() then fetches the PipeWire descriptor
 * and emits started(). Any refusal, D-Bus error or early session close goes through fail(), which
 * emits failed() once and closes the session; a close after started() emits closed() instead.
 */
#include "platform/wayland/ScreenCastPortal.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString screenCastInterface = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// Values of the portal's enumerations.
constexpr quint32 sourceTypeMonitor = 1;
constexpr quint32 cursorModeHidden = 1;
constexpr quint32 cursorModeMetadata = 4;
constexpr quint32 persistUntilRevoked = 2;
constexpr uint responseSuccess = 0;
constexpr uint responseCancelled = 1;

// Tokens must be unique among this connection's requests and sessions.
QString nextToken()
{
    // Shared by session and request tokens and counting up from 1 for the life of the process:
    // tarnwick_1, tarnwick_2 and so on.
    static quint32 serial = 0;
    return QStringLiteral("tarnwick_%1").arg(++serial);
}

// Where the portal puts the Request object for a call with this token.
QString requestPathFor(const QString &token)
{
    // The unique bus name without its leading colon and with dots turned into underscores, e.g.
    // ":1.42" becomes "1_42"; together with the token it gives the Request path.
    QString sender = QDBusConnection::sessionBus().baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

// Reads a D-Bus struct of two ints, the form of a stream's position and size; a value that is not
// a QDBusArgument gives nullopt.
std::optional<std::pair<int, int>> intPair(const QVariant &value)
{
    if (!value.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = value.value<QDBusArgument>();
    int first = 0;
    int second = 0;
    argument.beginStructure();
    argument >> first >> second;
    argument.endStructure();
    return std::pair{first, second};
}

// Decodes the Start results' streams, an array of (node id, property map) pairs; a missing
// position or size leaves that field as CastSource initialises it.
QList<CastSource> sourcesOf(const QVariant &streams)
{
    QList<CastSource> sources;
    if (!streams.canConvert<QDBusArgument>())
        return sources;
    const QDBusArgument argument = streams.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        CastSource source;
        QVariantMap properties;
        argument.beginStructure();
        argument >> source.nodeId >> properties;
        argument.endStructure();
        if (const auto position = intPair(properties.value(QStringLiteral("position"))))
            source.position = QPoint(position->first, position->second);
        if (const auto size = intPair(properties.value(QStringLiteral("size"))))
            source.size = QSize(size->first, size->second);
        sources.append(source);
    }
    argument.endArray();
    return sources;
}

} // namespace

ScreenCastPortal::ScreenCastPortal(QObject *parent)
    : QObject(parent)
{
}

ScreenCastPortal::~ScreenCastPortal()
{
    // A session still open when this object goes is closed on the desktop too.
    closeSession();
}

void ScreenCastPortal::start(const QString &restoreToken)
{
    // An empty token is not sent along, so the user is asked to choose monitors.
    m_restoreToken = restoreToken;
    m_step = Step::creatingSession;
    request(QStringLiteral("CreateSession"), {},
            {{QStringLiteral("session_handle_token"), nextToken()}});
}

// Each step listens on one Request path; the previous step's subscription is dropped first, so a
// late Response from it cannot be taken for the new step's answer.
void ScreenCastPortal::request(const QString &method, const QVariantList &leading, QVariantMap options)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!m_requestPath.isEmpty())
        bus.disconnect(portalService, m_requestPath, requestInterface, QStringLiteral("Response"), this,
                       SLOT(onResponse(uint, QVariantMap)));
    // Listening starts before the call: the answer may come before the
    // call's own reply.
    const QString token = nextToken();
    m_requestPath = requestPathFor(token);
    bus.connect(portalService, m_requestPath, requestInterface, QStringLiteral("Response"), this,
                SLOT(onResponse(uint, QVariantMap)));
    // The token tells the portal which Request path to use, the one subscribed just above.
    options.insert(QStringLiteral("handle_token"), token);

    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, screenCastInterface, method);
    call.setArguments(QVariantList(leading) << options);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, method](QDBusPendingCallWatcher *done) {
        done->deleteLater();
        // A successful reply carries the Request handle, which goes unused: the answer is awaited
        // on the path derived from the token.
        const QDBusPendingReply<QDBusObjectPath> reply = *done;
        // ServiceUnknown means no portal is on the bus at all, reported as such rather than as a
        // failed call.
        if (reply.isError() && reply.error().type() == QDBusError::ServiceUnknown)
            fail(QStringLiteral("the desktop offers no screen-cast portal (org.freedesktop.portal.ScreenCast)"));
        else if (reply.isError())
            fail(QStringLiteral("the desktop's screen-cast portal did not answer %1 (%2)")
                     .arg(method, reply.error().message()));
    });
}

quint32 ScreenCastPortal::cursorModeToAsk()
{
    QDBusMessage get = QDBusMessage::createMethodCall(portalService, portalPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get.setArguments({screenCastInterface, QStringLiteral("AvailableCursorModes")});
    // A blocking call of at most one second; no reply or an error leaves `available` at 0.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 1000);
    const quint32 available = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        ? reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt()
        : 0;
    // Hidden keeps the pointer out of the pixels; metadata does too, sending
    // the pointer beside the frames, where we never look.
    if (available & cursorModeHidden)
        return cursorModeHidden;
    if (available & cursorModeMetadata)
        return cursorModeMetadata;
    // 0 makes onResponse() leave cursor_mode out of the request.
    return 0;
}

void ScreenCastPortal::onResponse(uint response, const QVariantMap &results)
{
    // Response 1 is the user's refusal and is reported with refused set; any other non-zero code
    // means the request ended some other way.
    if (response != responseSuccess) {
        fail(response == responseCancelled ? QStringLiteral("the request to share the screen was refused")
                                           : QStringLiteral("the desktop ended the request to share the screen"),
             response == responseCancelled);
        return;
    }
    switch (m_step) {
    case Step::creatingSession: {
        m_sessionHandle = results.value(QStringLiteral("session_handle")).toString();
        // From here a Closed signal from the desktop reaches onSessionClosed(), whatever step is
        // pending.
        QDBusConnection::sessionBus().connect(portalService, m_sessionHandle, sessionInterface,
                                              QStringLiteral("Closed"), this, SLOT(onSessionClosed(QVariantMap)));
        // Monitors only, several allowed, and a permission kept until the user revokes it, so the
        // Start answer can carry a restore token.
        QVariantMap options{
            {QStringLiteral("types"), sourceTypeMonitor},
            {QStringLiteral("multiple"), true},
            {QStringLiteral("persist_mode"), persistUntilRevoked},
        };
        if (const quint32 cursorMode = cursorModeToAsk())
            options.insert(QStringLiteral("cursor_mode"), cursorMode);
        if (!m_restoreToken.isEmpty())
            options.insert(QStringLiteral("restore_token"), m_restoreToken);
        // The step advances before the request, so its answer is matched to SelectSources.
        m_step = Step::selectingSources;
        request(QStringLiteral("SelectSources"), {QVariant::fromValue(QDBusObjectPath(m_sessionHandle))}, options);
        break;
    }
    case Step::selectingSources:
        m_step = Step::starting;
        // Start takes the session and a parent window identifier, left empty here.
        request(QStringLiteral("Start"), {QVariant::fromValue(QDBusObjectPath(m_sessionHandle)), QString()}, {});
        break;
    case Step::starting: {
        const QList<CastSource> sources = sourcesOf(results.value(QStringLiteral("streams")));
        if (sources.isEmpty()) {
            fail(QStringLiteral("the desktop shared no monitor"));
            return;
        }
        // The restore token is empty when the results carry none.
        openPipeWireRemote(sources, results.value(QStringLiteral("restore_token")).toString());
        break;
    }
    // Answers arriving once running or ended are ignored.
    default:
        break;
    }
}

void ScreenCastPortal::openPipeWireRemote(const QList<CastSource> &sources, const QString &restoreToken)
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, screenCastInterface,
                                                      QStringLiteral("OpenPipeWireRemote"));
    // Only the session handle and an empty options map.
    call.setArguments({QVariant::fromValue(QDBusObjectPath(m_sessionHandle)), QVariantMap()});
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, sources, restoreToken](QDBusPendingCallWatcher *done) {
                done->deleteLater();
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *done;
                if (reply.isError() || !reply.value().isValid()) {
                    fail(QStringLiteral("the desktop gave no PipeWire connection for the screen cast (%1)")
                             .arg(reply.error().message()));
                    return;
                }
                // The descriptor in the reply closes with it.
                const int fd = fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 3);
                // The copy is numbered 3 or above and closed on exec; it passes to whoever
                // receives started().
                if (fd < 0) {
                    fail(QStringLiteral("the PipeWire connection for the screen cast could not be kept"));
                    return;
                }
                // Running from here, so a later Closed signal emits closed() rather than failed().
                m_step = Step::running;
                emit started(sources, fd, restoreToken);
            });
}

void ScreenCastPortal::onSessionClosed(const QVariantMap &)
{
    // The desktop has closed the session already, so closeSession() must not send Close for it.
    m_sessionHandle.clear();
    if (m_step == Step::running) {
        m_step = Step::ended;
        emit closed(QStringLiteral("the desktop ended the screen cast"));
    } else {
        fail(QStringLiteral("the desktop ended the screen cast"));
    }
}

void ScreenCastPortal::fail(const QString &why, bool refused)
{
    // Only the first failure is reported; steps already under way may each fail after it.
    if (m_step == Step::ended)
        return;
    m_step = Step::ended;
    closeSession();
    emit failed(why, refused);
}

void ScreenCastPortal::closeSession()
{
    if (m_sessionHandle.isEmpty())
        return;
    QDBusMessage close = QDBusMessage::createMethodCall(portalService, m_sessionHandle, sessionInterface,
                                                       QStringLiteral("Close"));
    // Sent without waiting for a reply; clearing the handle afterwards makes a second call do
    // nothing.
    QDBusConnection::sessionBus().send(close);
    m_sessionHandle.clear();
}
