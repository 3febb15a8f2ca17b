#pragma once

struct wl_display;
struct wl_surface;
class QWindow;

// The Wayland compositor behind the application's windows, reached through
// the connection Qt's wayland plugin holds.
class WaylandWindowSystem
{
public:
    // Qt's connection; null when Qt is not on Wayland.
    static wl_display *display();
    // The surface that shows `window` now; null while it is hidden (Qt
    // makes a new surface each time a window is shown).
    static wl_surface *surfaceOf(QWindow *window);

    // A round trip to the compositor on a queue of our own: returns once it
    // has handled every request sent so far, without dispatching Qt's events
    // behind its back. Does nothing when Qt is not on Wayland.
    static void sync();
};
