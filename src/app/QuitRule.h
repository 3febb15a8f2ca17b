#pragma once

#include <QWindowList>

// Whether the application ends when a main window's content goes away:
// it looks only at the first window of the application's list, whichever
// window that is. No window, or a minimised first window, keeps it running.
bool shouldQuitWhenContentDisappears(const QWindowList &windows);
