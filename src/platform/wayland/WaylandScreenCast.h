#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

#include "platform/wayland/ScreenCastPortal.h"

class QScreen;
class ScreenCastPortal;
class PipeWireRemote;

// Everything the desktop lets this process see on a Wayland desktop: the
// screen-cast sessions of the ScreenCast portal and their PipeWire streams,
// one stream per shared monitor. Some portals share all monitors in one
// session; others (the wlroots one) one monitor per session, so a monitor
// that no session shows is asked for by a session of its own.
//
// Asking happens only in askIfNeeded(), which a new selection calls: when
// nothing is shared yet (or the last capture failed), a session is started,
// with the restore tokens kept from earlier runs so that the desktop need not
// ask the user again. Captures never wait: they read the newest frame that
// has come, or fail.
//
// Failures (no portal, the user refused, the cast ended, a monitor not
// shared) are printed as one line on standard error when they happen.
class WaylandScreenCast : public QObject
{
    Q_OBJECT

public:
    // The cast that this process's grabbers share while any of them lives:
    // one set of sessions, one permission, however many grabbers.
    static std::shared_ptr<WaylandScreenCast> shared();

    // A window of ours has just left the screen (the compositor has handled
    // it): frames that came before still show it, so captures fail until
    // the next frame shows the screen without it. Never waits.
    static void outdateFrames();

    WaylandScreenCast();
    ~WaylandScreenCast() override;

    void askIfNeeded();

    // `rect`, in device pixels of `screen` (top-left origin at the screen's
    // own corner), from that monitor's newest frame; a null image when the
    // monitor is not shared, no frame has come yet, or the cast has ended.
    QImage grab(const QScreen *screen, const QRect &rect);

    // Whether any session is being asked for or running.
    bool isCasting() const;

private:
    struct Session;

    void startSession(const QString &restoreToken);
    void sessionStarted(Session *session, const QList<CastSource> &sources, int fd, const QString &token);
    void sessionFailed(Session *session, const QString &why, bool refused);
    void sessionEnded(Session *session, const QString &why);
    void remove(Session *session);
    void saveTokens();
    void report(const QString &why);
    bool anyAsking() const;

    std::vector<std::unique_ptr<Session>> m_sessions;
    QStringList m_tokens;
    bool m_tokensLoaded = false;
    // A capture failed since the last ask: the next selection asks again.
    bool m_captureFailed = false;
    QString m_lastReport;
};
