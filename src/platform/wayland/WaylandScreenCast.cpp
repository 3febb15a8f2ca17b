/*
 * Keeps the portal sessions that share monitors and answers a request for a screen rectangle from
 * the matching PipeWire stream. askIfNeeded() starts sessions, one per stored restore token, and
 * each portal's started, failed and closed signals drive sessionStarted(), sessionFailed() and
 * sessionEnded(), which keep the stored token list in step and remove sessions. grab() matches a
 * QScreen to a shared monitor by place and size and scales the rectangle into the frame's pixels.
 * One instance is shared through a weak pointer, so it lives while any grabber holds it.
 */
#include "platform/wayland/WaylandScreenCast.h"

#include "platform/wayland/PipeWireRemote.h"
#include "platform/wayland/RestoreTokenStore.h"
#include "platform/wayland/ScreenCastPortal.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdio>

// A session is asking until the portal reports started and a remote exists, and running while that
// remote is alive; a remote that has ended makes it neither.
struct WaylandScreenCast::Session
{
    // What it was started with; replaced by the desktop's new token.
    QString token;
    std::unique_ptr<ScreenCastPortal> portal;
    std::unique_ptr<PipeWireRemote> remote;
    bool running() const { return remote && remote->isAlive(); }
    bool asking() const { return !remote; }
};

namespace {

QSize deviceSizeOf(const QScreen *screen)
{
    // Logical size times the device pixel ratio: 1280x720 at ratio 1.5 gives 1920x1080.
    return (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize();
}

// Whether the portal's description of a monitor is this screen: by its
// place and size where the portal gives both and they agree; otherwise by
// a size (in points or pixels) that no other screen has.
bool describes(const CastSource &source, const QScreen *screen)
{
    const QRect geometry = screen->geometry();
    // Place and size both given and equal: a sure match.
    if (source.position && source.size && *source.position == geometry.topLeft() && *source.size == geometry.size())
        return true;
    if (!source.size)
        return false;
    const auto sameSize = [&source](const QScreen *other) {
        return *source.size == other->geometry().size() || *source.size == deviceSizeOf(other);
    };
    if (!sameSize(screen))
        return false;
    // The size alone counts only if exactly one screen has it, in either unit. A 1920x1080 source
    // matches a 1920x1080 screen at ratio 1 and also a 1280x720 screen at ratio 1.5; with both
    // present it matches neither.
    const QList<QScreen *> screens = QGuiApplication::screens();
    return std::count_if(screens.begin(), screens.end(), sameSize) == 1;
}

// A frame may come in another size than the monitor's pixels (a portal that
// scales); the rectangle is then scaled with it.
QRect inFramePixels(const QRect &rect, const QSize &deviceSize, const QSize &frameSize)
{
    // Equal sizes need no scaling, and an empty device size would divide by zero, so the rectangle
    // is left as it is.
    if (frameSize == deviceSize || deviceSize.isEmpty())
        return rect;
    // Device 3840x2160 and frame 1920x1080 give sx = sy = 0.5, so (100, 200, 400x300) becomes (50,
    // 100, 200x150).
    const qreal sx = qreal(frameSize.width()) / deviceSize.width();
    const qreal sy = qreal(frameSize.height()) / deviceSize.height();
    return QRectF(rect.x() * sx, rect.y() * sy, rect.width() * sx, rect.height() * sy).toRect();
}

} // namespace

namespace {

std::weak_ptr<WaylandScreenCast> &current()
{
    // A weak pointer: the cast dies with the last grabber that holds it, and the next shared()
    // makes a fresh one with no sessions.
    static std::weak_ptr<WaylandScreenCast> cast;
    return cast;
}

} // namespace

std::shared_ptr<WaylandScreenCast> WaylandScreenCast::shared()
{
    std::shared_ptr<WaylandScreenCast> cast = current().lock();
    if (!cast) {
        cast = std::make_shared<WaylandScreenCast>();
        current() = cast;
    }
    return cast;
}

void WaylandScreenCast::outdateFrames()
{
    // Does nothing when no cast lives; only sessions with a remote have frames to outdate.
    const std::shared_ptr<WaylandScreenCast> cast = current().lock();
    if (!cast)
        return;
    for (const auto &session : cast->m_sessions) {
        if (session->remote)
            session->remote->outdateFrames();
    }
}

WaylandScreenCast::WaylandScreenCast() = default;

WaylandScreenCast::~WaylandScreenCast() = default;

bool WaylandScreenCast::isCasting() const
{
    return std::any_of(m_sessions.begin(), m_sessions.end(),
                       [](const auto &session) { return session->asking() || session->running(); });
}

bool WaylandScreenCast::anyAsking() const
{
    return std::any_of(m_sessions.begin(), m_sessions.end(), [](const auto &session) { return session->asking(); });
}

void WaylandScreenCast::askIfNeeded()
{
    // While any session waits on the portal, no new one starts, so repeated selections do not
    // stack dialogs.
    if (anyAsking())
        return;
    // The token store is read once per cast, on the first ask.
    if (!m_tokensLoaded) {
        m_tokens = RestoreTokenStore::load();
        m_tokensLoaded = true;
    }
    const bool running = isCasting();
    if (!running) {
        // Whatever the earlier runs were allowed, ask for it again at once.
        const QStringList tokens = m_tokens.isEmpty() ? QStringList{QString()} : m_tokens;
        for (const QString &token : tokens)
            startSession(token);
    } else if (m_captureFailed) {
        // Something is shared but a capture failed: one more session without a token asks for a
        // monitor not yet shared.
        startSession(QString());
    }
    // Cleared whether or not a session started, so the next selection asks again only after
    // another failed capture.
    m_captureFailed = false;
}

void WaylandScreenCast::startSession(const QString &restoreToken)
{
    auto session = std::make_unique<Session>();
    // The lambdas capture this raw pointer, which stays valid until remove() deletes the session
    // together with the portal that emits these signals.
    Session *raw = session.get();
    session->token = restoreToken;
    session->portal = std::make_unique<ScreenCastPortal>();
    connect(session->portal.get(), &ScreenCastPortal::started, this,
            [this, raw](const QList<CastSource> &sources, int fd, const QString &token) {
                sessionStarted(raw, sources, fd, token);
            });
    connect(session->portal.get(), &ScreenCastPortal::failed, this,
            [this, raw](const QString &why, bool refused) { sessionFailed(raw, why, refused); });
    connect(session->portal.get(), &ScreenCastPortal::closed, this,
            [this, raw](const QString &why) { sessionEnded(raw, why); });
    // Stored before start(), so any signal from the portal finds the session in m_sessions.
    m_sessions.push_back(std::move(session));
    raw->portal->start(restoreToken);
}

void WaylandScreenCast::sessionStarted(Session *session, const QList<CastSource> &sources, int fd,
                                       const QString &token)
{
    // The session's old token is replaced in place; a session that asked anew, or whose token was
    // dropped, appends. Tokens [A, B], session started with B, desktop gives C: the list becomes
    // [A, C].
    const qsizetype used = m_tokens.indexOf(session->token);
    if (session->token.isEmpty() || used < 0)
        m_tokens.append(token);
    else
        m_tokens[used] = token;
    session->token = token;
    saveTokens();
    // The remote takes the file descriptor; its ended signal ends the session just as the portal's
    // closed does.
    session->remote = std::make_unique<PipeWireRemote>(fd, sources);
    connect(session->remote.get(), &PipeWireRemote::ended, this,
            [this, session](const QString &why) { sessionEnded(session, why); });
    // A success clears the last report, so the same failure prints again if it recurs.
    m_lastReport.clear();
}

void WaylandScreenCast::sessionFailed(Session *session, const QString &why, bool refused)
{
    report(why);
    // Copied before remove() deletes the session.
    const QString token = session->token;
    remove(session);
    // A session that asked without a token has nothing to drop and is not retried.
    if (token.isEmpty())
        return;
    // A token the desktop no longer honours would only fail again. Unless
    // the user said no, ask anew at once: the permission is what failed,
    // not the wish to watch.
    m_tokens.removeAll(token);
    saveTokens();
    if (!refused)
        startSession(QString());
}

void WaylandScreenCast::sessionEnded(Session *session, const QString &why)
{
    // The token stays: the desktop may honour it for the next session.
    report(why);
    remove(session);
}

void WaylandScreenCast::remove(Session *session)
{
    const auto it = std::find_if(m_sessions.begin(), m_sessions.end(),
                                 [session](const auto &held) { return held.get() == session; });
    if (it == m_sessions.end())
        return;
    // Called from inside the session's own signals: it goes once they return.
    Session *released = it->release();
    // Released first, so erasing the slot does not destroy the session; the portal and remote go
    // to the event loop for later deletion, and only the Session shell is deleted now.
    m_sessions.erase(it);
    if (released->portal)
        released->portal.release()->deleteLater();
    if (released->remote)
        released->remote.release()->deleteLater();
    delete released;
}

void WaylandScreenCast::saveTokens()
{
    RestoreTokenStore::save(m_tokens);
}

void WaylandScreenCast::report(const QString &why)
{
    // Each failure prints once; the same reason again stays quiet until a different one or a
    // success clears m_lastReport.
    if (why == m_lastReport)
        return;
    m_lastReport = why;
    std::fprintf(stderr, "Tarnwick: cannot capture the screen: %s\n", qPrintable(why));
    std::fflush(stderr);
}

QImage WaylandScreenCast::grab(const QScreen *screen, const QRect &rect)
{
    if (!screen)
        return {};
    // The first running session with a source matching the screen answers; sessions still asking
    // are skipped.
    for (const auto &session : m_sessions) {
        if (!session->running())
            continue;
        const QList<CastSource> &sources = session->remote->sources();
        for (qsizetype i = 0; i < sources.size(); ++i) {
            if (!describes(sources[i], screen))
                continue;
            QImage image = session->remote->copy(
                i, inFramePixels(rect, deviceSizeOf(screen), session->remote->frameSize(i)));
            // A scaled frame is brought back to the requested size: a 200x150 copy for a 400x300
            // request is stretched to 400x300.
            if (!image.isNull() && image.size() != rect.size())
                image = image.scaled(rect.size());
            // No valid frame size means nothing has arrived on this stream yet, and that wait is
            // reported; a copy that succeeds clears the last report.
            if (image.isNull() && !session->remote->frameSize(i).isValid())
                report(QStringLiteral("no picture of monitor %1 has come from the desktop yet").arg(screen->name()));
            else if (!image.isNull())
                m_lastReport.clear();
            return image;
        }
    }
    // No shared monitor matched. While a session is still asking this is not a failure; otherwise
    // the next askIfNeeded() asks again.
    if (!anyAsking()) {
        m_captureFailed = true;
        // After a failure was told (refused, ended), that line says why.
        if (m_lastReport.isEmpty())
            report(isCasting() ? QStringLiteral("the desktop does not share monitor %1; the next selection asks for it")
                                     .arg(screen->name())
                                   : QStringLiteral("the desktop shares no monitor; the next selection asks again"));
    }
    return {};
}
