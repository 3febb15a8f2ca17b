#pragma once

#include "platform/SleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>

class QDBusMessage;
class QDBusPendingCall;

// The desktop's screen-saver service (org.freedesktop.ScreenSaver) on the
// session bus: GNOME, KDE, Xfce and xssproxy all serve it. An inhibition
// lives only as long as both the service process and our bus connection do.
class ScreenSaverService : public QObject, public SleepInhibitor
{
    Q_OBJECT

public:
    // A hung service must not freeze the window that asked.
    static constexpr int callTimeoutMs = 1000;

    explicit ScreenSaverService(QObject *parent = nullptr);

    std::optional<Inhibition> inhibit(const QString &application, const QString &reason) override;
    bool uninhibit(const Inhibition &inhibition) override;

    // The unique bus name of the process that serves the service now; empty
    // when none does.
    QString owner() const;

signals:
    // The service's name changed hands (a restart or a replacement) or lost
    // its owner. Inhibitions a previous owner granted are gone. The signal
    // can arrive late: ask owner() who serves it now.
    void ownerChanged();

private:
    void releaseWhenGranted(const QDBusPendingCall &inhibit);
    QDBusMessage call(const QString &destination, const QString &method, const QVariantList &arguments);

    QDBusConnection m_bus;
    QDBusServiceWatcher m_watcher;
};
