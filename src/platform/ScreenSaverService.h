#pragma once

#include "platform/SleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>

class QDBusMessage;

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

signals:
    // The service's name has a new owner (a restart or a replacement), or
    // none when newOwner is empty. Inhibitions the old owner granted are gone.
    void ownerChanged(const QString &newOwner);

private:
    QDBusMessage call(const QString &destination, const QString &method, const QVariantList &arguments);

    QDBusConnection m_bus;
    QDBusServiceWatcher m_watcher;
};
