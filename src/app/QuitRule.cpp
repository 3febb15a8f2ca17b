/*
 * Tests only the first window's minimised flag, whatever other states accompany it.
 */
#include "app/QuitRule.h"

#include <QWindow>

bool shouldQuitWhenContentDisappears(const QWindowList &windows)
{
    if (windows.isEmpty())
        return false;
    return !(windows.first()->windowStates() & Qt::WindowMinimized);
}
