#pragma once

// The X server behind the application's windows, when Qt runs on xcb.
class X11WindowSystem
{
public:
    // A round trip to the server: returns once it has handled every request
    // sent so far. Does nothing when Qt is not on X11.
    static void sync();
};
