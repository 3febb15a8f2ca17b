#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <optional>

class QDBusPendingCallWatcher;

// One monitor that the desktop shares, as the portal describes it.
struct CastSource
{
    quint32 nodeId = 0;
    // In the desktop's logical coordinates; not every portal says.
    std::optional<QPoint> position;
    std::optional<QSize> size;
};

// One screen-cast session with the desktop's ScreenCast portal
// (org.freedesktop.portal.ScreenCast on the session bus): asks for every
// monitor the user will share, with the pointer left out, and for
// permission that outlasts the process (persist_mode 2), then opens the
// PipeWire remote that carries the monitors' streams.
//
// Everything is asynchronous: the user may take minutes in the desktop's
// dialog, and the application must not freeze meanwhile. The outcome is
// exactly one of started() or failed(); after started(), closed() tells
// when the desktop ends the session.
class ScreenCastPortal : public QObject
{
    Q_OBJECT

public:
    explicit ScreenCastPortal(QObject *parent = nullptr);
    ~ScreenCastPortal() override;

    // restoreToken: from an earlier session's started(); empty to ask anew.
    void start(const QString &restoreToken);

signals:
    // pipeWireFd belongs to the receiver. restoreToken replaces the one
    // start() was given (tokens are good for one use); empty when the
    // desktop keeps no permission.
    void started(const QList<CastSource> &sources, int pipeWireFd, const QString &restoreToken);
    // refused: the user said no (rather than the desktop failing).
    void failed(const QString &why, bool refused);
    void closed(const QString &why);

private slots:
    void onResponse(uint response, const QVariantMap &results);
    void onSessionClosed(const QVariantMap &details);

private:
    enum class Step { idle, creatingSession, selectingSources, starting, running, ended };

    // Calls a portal method that answers through a Request object.
    void request(const QString &method, const QVariantList &leading, QVariantMap options);
    void openPipeWireRemote(const QList<CastSource> &sources, const QString &restoreToken);
    quint32 cursorModeToAsk();
    void fail(const QString &why, bool refused = false);
    void closeSession();

    Step m_step = Step::idle;
    QString m_restoreToken;
    QString m_sessionHandle;
    QString m_requestPath;
};
