#include "platform/WindowSystem.h"

#include "platform/PlatformLoader.h"

#include <QGuiApplication>

WindowSystem::Kind WindowSystem::kind()
{
    // Tests and tools may run a plain QCoreApplication, which has no
    // platform plugin; qGuiApp would cast it regardless.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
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
