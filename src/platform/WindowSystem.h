#pragma once

// The display server behind the application's windows. The session decides
// which one: Qt's platform plugin ("xcb" or "wayland") tells, and the
// platform code picks its backend by it, here and nowhere else.
class WindowSystem
{
public:
    enum class Kind {
        x11,
        wayland,
        // Qt's offscreen platform in tests, or anything else: no display
        // server to read or wait for.
        other,
    };

    static Kind kind();

    // Returns once the display server has carried out every request sent so
    // far (a window hidden before the call is off the screen afterwards).
    // Does nothing where there is no display server to wait for.
    static void sync();

    // Whether a window may put itself at a given place on the desktop. A
    // Wayland client may not: the compositor places its windows, and asking
    // for full screen on a chosen screen is how a window covers that screen.
    static bool canPlaceWindows();
};
