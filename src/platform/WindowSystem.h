#pragma once

// The display server behind the application's windows.
class WindowSystem
{
public:
    // Returns once the display server has carried out every request sent so
    // far (a window hidden before the call is off the screen afterwards).
    // Does nothing where there is no display server to wait for.
    static void sync();
};
