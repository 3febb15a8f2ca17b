/*
 * Holds one idle inhibitor on the surface of one application window while any inhibition is
 * counted, binding the compositor's idle-inhibit manager lazily on the first request. inhibit()
 * and uninhibit() only move a counter: the first inhibit picks a window and follow() installs an
 * event filter on it, and the last uninhibit lets it go. attach() and detach() create and destroy
 * the inhibitor as the window's surface comes and goes, driven by the filter's show, expose, hide
 * and surface-destruction events. The manager, registry and private queue are kept until
 * destruction and are destroyed only while Qt's display still exists.
 */
#include "platform/wayland/WaylandIdleInhibitor.h"

#include "platform/wayland/WaylandWindowSystem.h"

#include "idle-inhibit-unstable-v1-client-protocol.h"

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#include <wayland-client.h>

#include <cstring>

namespace {

// The window an inhibition asked for now belongs to.
QWindow *windowToHold()
{
    // The focused window comes first; otherwise the first visible top-level of plain Qt::Window
    // type, so dialogs and popups are passed over.
    if (QWindow *focused = QGuiApplication::focusWindow())
        return focused;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->type() == Qt::Window)
            return window;
    }
    // With no such window, inhibit() fails and holds nothing.
    return nullptr;
}

// Binds the first manager advertised, at version 1; a second announcement of the interface is
// ignored because *manager is already set.
void onGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto **manager = static_cast<zwp_idle_inhibit_manager_v1 **>(data);
    if (!*manager && std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0)
        *manager = static_cast<zwp_idle_inhibit_manager_v1 *>(
            wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
}

// The listener struct needs both members; a removed global is ignored and the bound manager kept.
void onGlobalRemove(void *, wl_registry *, uint32_t) { }

const wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

} // namespace

WaylandIdleInhibitor::WaylandIdleInhibitor() = default;

WaylandIdleInhibitor::~WaylandIdleInhibitor()
{
    detach();
    // Qt's connection may already be gone at exit; then so are these.
    if (WaylandWindowSystem::display()) {
        if (m_manager)
            zwp_idle_inhibit_manager_v1_destroy(m_manager);
        if (m_registry)
            wl_registry_destroy(m_registry);
        if (m_queue)
            wl_event_queue_destroy(m_queue);
    }
}

bool WaylandIdleInhibitor::bindManager()
{
    // Once tried with a display, the outcome is remembered and the compositor is not asked again;
    // without a display nothing is marked, so a later call tries again.
    if (m_bound)
        return m_manager != nullptr;
    wl_display *display = WaylandWindowSystem::display();
    if (!display)
        return false;
    m_bound = true;
    // Our own queue: the registry's events must not run through Qt's.
    m_queue = wl_display_create_queue(display);
    // The wrapper makes the registry on m_queue from the start, so none of its events can land on
    // Qt's queue before the queue is set.
    auto *wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), m_queue);
    m_registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(m_registry, &registryListener, &m_manager);
    // Blocks until the compositor has sent its globals; onGlobal runs here, dispatched from this
    // queue only.
    wl_display_roundtrip_queue(display, m_queue);
    return m_manager != nullptr;
}

std::optional<Inhibition> WaylandIdleInhibitor::inhibit(const QString &, const QString &)
{
    // Only the first inhibition picks a window and binds; later ones just count. On failure m_held
    // stays zero, so the next call tries again.
    if (m_held == 0) {
        QWindow *window = windowToHold();
        if (!window || !bindManager())
            return std::nullopt;
        follow(window);
    }
    ++m_held;
    // Pre-increment: the first cookie is 1.
    return Inhibition{++m_lastCookie, QString()};
}

bool WaylandIdleInhibitor::uninhibit(const Inhibition &)
{
    // An uninhibit with none held is refused, so the count never goes below zero; the last one
    // lets the window go and destroys the inhibitor.
    if (m_held == 0)
        return false;
    if (--m_held == 0)
        follow(nullptr);
    return true;
}

void WaylandIdleInhibitor::follow(QWindow *window)
{
    // The old surface's inhibitor goes before the window changes; attach() then tries the new
    // window's current surface, which is null until it is shown.
    detach();
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (!m_window)
        return;
    m_window->installEventFilter(this);
    attach();
}

bool WaylandIdleInhibitor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Expose:
        case QEvent::Show:
            attach();
            break;
        case QEvent::Hide:
            detach();
            break;
        case QEvent::PlatformSurface:
            // The inhibitor is dropped before Qt destroys the surface it is tied to.
            if (static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType()
                == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
                detach();
            break;
        default:
            break;
        }
    }
    // The base result is returned, so the window still receives every event.
    return QObject::eventFilter(watched, event);
}

void WaylandIdleInhibitor::attach()
{
    // Comparing with m_surface makes repeated exposes of the same surface do nothing; a new
    // surface first drops the old inhibitor, and a null surface or no manager leaves none.
    wl_surface *surface = WaylandWindowSystem::surfaceOf(m_window);
    if (surface == m_surface)
        return;
    detach();
    if (!surface || !m_manager)
        return;
    m_surface = surface;
    m_inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(m_manager, surface);
    // The flush sends the request at once instead of waiting for Qt's next flush.
    wl_display_flush(WaylandWindowSystem::display());
}

void WaylandIdleInhibitor::detach()
{
    // m_surface is cleared on both paths, so a later attach() on the same surface makes a new
    // inhibitor.
    if (!m_inhibitor) {
        m_surface = nullptr;
        return;
    }
    zwp_idle_inhibitor_v1_destroy(m_inhibitor);
    m_inhibitor = nullptr;
    m_surface = nullptr;
    // No flush once Qt's connection is gone.
    if (wl_display *display = WaylandWindowSystem::display())
        wl_display_flush(display);
}
