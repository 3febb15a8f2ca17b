#pragma once

class QApplication;

// The application: one window group of main windows, with the File and Help
// menus, on the platform's event loop.
class Tarnwick_0_5App
{
public:
    Tarnwick_0_5App() = default;

    // Sets up the application, opens the first main window and runs the
    // event loop until the application quits; returns the loop's exit code.
    static int main(int &argc, char **argv);

    // Names the application to the desktop and gives it its look and its
    // translations: everything main() does before the first window opens.
    static void setUp(QApplication &app);
};
