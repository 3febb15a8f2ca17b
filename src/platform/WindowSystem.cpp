#include "platform/WindowSystem.h"

#include "platform/PlatformLoader.h"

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
    PlatformLoader::syncWindowSystem();
}

bool WindowSystem::canPlaceWindows()
{
    return kind() != Kind::wayland;
}
