#pragma once

#include <memory>

class ScreenGrabber;
class SleepInhibitor;

// The one place that picks the display server's backend for the session and
// builds its services. Each backend is a library of its own under
// src/platform (x11, wayland), linked privately into tarnwick_core; nothing
// else names a backend's classes. The session is told by
// QGuiApplication::platformName() (WindowSystem::kind()).
class PlatformLoader
{
public:
    // What ScreenGrabber::create() hands out.
    static std::unique_ptr<ScreenGrabber> createScreenGrabber();
    // What keeps the display awake where no screen-saver service answers on
    // the session bus.
    static std::unique_ptr<SleepInhibitor> createWindowSystemInhibitor();
    // What WindowSystem::sync() does.
    static void syncWindowSystem();
};
