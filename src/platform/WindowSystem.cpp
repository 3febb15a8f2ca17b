#include "platform/WindowSystem.h"

#include "platform/wayland/WaylandScreenCast.h"
#include "platform/wayland/WaylandWindowSystem.h"
#include "platform/x11/X11WindowSystem.h"

#include <QGuiApplication>

WindowSystem::Kind WindowSystem::kind()
{
    if (!qGuiApp)
        return Kind::other;
    const QString name = QGuiApplication::platformName();
    if (name == QLatin1String("xcb"))
        return Kind::x11;
    if (name.startsWith(QLatin1String("wayland")))
        return Kind::wayland;
    return Kind::other;
}

void WindowSystem::sync()
{
    switch (kind()) {
    case Kind::x11:
        X11WindowSystem::sync();
        break;
    case Kind::wayland:
        WaylandWindowSystem::sync();
        // What the compositor now shows reaches the screen cast only with
        // its next frame.
        WaylandScreenCast::outdateFrames();
        break;
    case Kind::other:
        break;
    }
}

bool WindowSystem::canPlaceWindows()
{
    return kind() != Kind::wayland;
}
