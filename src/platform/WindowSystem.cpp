#include "platform/WindowSystem.h"

#include "platform/PlatformLoader.h"

void WindowSystem::sync()
{
    PlatformLoader::syncWindowSystem();
}
