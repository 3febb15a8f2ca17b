#pragma once

#include "platform/SleepInhibitor.h"

#include <QObject>
#include <QPointer>

struct wl_event_queue;
struct wl_registry;
struct wl_surface;
struct zwp_idle_inhibit_manager_v1;
struct zwp_idle_inhibitor_v1;
#include <QWindow>

// Keeps a Wayland desktop from going idle through the idle-inhibit protocol
// (zwp_idle_inhibit_manager_v1): for compositors such as sway that serve no
// screen-saver service on the bus. The protocol ties an inhibition to a
// surface and lets it hold only while that surface is visible, so it rides
// on the application's window: the one with the focus when the first
// inhibition is asked for (the window whose switch was turned), else the
// first one shown. It follows the window through hiding and showing (Qt
// gives a shown window a new surface each time) and lapses while the window
// is hidden or minimised.
//
// Like the X server's suspension, it cannot tell inhibitions apart: cookies
// are serial numbers (1, 2, ...), and any of them ends one of those held.
class WaylandIdleInhibitor : public QObject, public SleepInhibitor
{
    Q_OBJECT

public:
    WaylandIdleInhibitor();
    ~WaylandIdleInhibitor() override;

    std::optional<Inhibition> inhibit(const QString &application, const QString &reason) override;
    bool uninhibit(const Inhibition &inhibition) override;

    // The window whose surface carries the inhibition; null while none is held.
    QWindow *window() const { return m_window; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool bindManager();
    void follow(QWindow *window);
    void attach();
    void detach();

    wl_event_queue *m_queue = nullptr;
    wl_registry *m_registry = nullptr;
    zwp_idle_inhibit_manager_v1 *m_manager = nullptr;
    bool m_bound = false;

    QPointer<QWindow> m_window;
    wl_surface *m_surface = nullptr;
    zwp_idle_inhibitor_v1 *m_inhibitor = nullptr;
    int m_held = 0;
    quint32 m_lastCookie = 0;
};
