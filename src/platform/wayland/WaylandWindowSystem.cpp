/*
 * Reaches Qt's own Wayland connection and window surfaces through the platform native interface,
 * and offers a round trip that leaves Qt's event queue alone.
 */
#include "platform/wayland/WaylandWindowSystem.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

wl_display *WaylandWindowSystem::display()
{
    // The platform name is checked first, so on other platforms (anything not starting with
    // "wayland") the native interface is never asked for a wl_display.
    if (!qGuiApp || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return nullptr;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display")) : nullptr;
}

wl_surface *WaylandWindowSystem::surfaceOf(QWindow *window)
{
    // handle() is null until Qt has made the platform window.
    if (!window || !window->handle() || !display())
        return nullptr;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    return static_cast<wl_surface *>(native->nativeResourceForWindow("surface", window));
}

void WaylandWindowSystem::sync()
{
    wl_display *connection = display();
    if (!connection)
        return;
    // The sync callback comes on our own queue, so Qt's events are left for
    // Qt to dispatch.
    wl_event_queue *queue = wl_display_create_queue(connection);
    // Blocks until the compositor answers; the fresh queue holds only the sync callback and is
    // destroyed once the round trip returns.
    wl_display_roundtrip_queue(connection, queue);
    wl_event_queue_destroy(queue);
}
