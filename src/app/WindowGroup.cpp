#include "app/WindowGroup.h"

#include "app/MainWindow.h"
#include "app/QuitRule.h"
#include "ui/WelcomeView.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <utility>

WindowGroup::WindowGroup(QObject *parent)
    : QObject(parent)
{
    connect(qApp, &QCoreApplication::aboutToQuit, this, &WindowGroup::releaseHeldAssertions);
}

// Each window removes itself from m_windows as it is destroyed, so the walk
// is over a list of our own.
WindowGroup::~WindowGroup()
{
    const QList<MainWindow *> windows = std::exchange(m_windows, {});
    for (MainWindow *window : windows)
        delete window;
}

MainWindow *WindowGroup::openWindow()
{
    auto *window = new MainWindow;
    m_windows.append(window);
    connect(window, &MainWindow::newWindowRequested, this, &WindowGroup::openWindow);
    connect(window, &MainWindow::quitRequested, this, &WindowGroup::quit);
    connect(window, &MainWindow::contentDisappeared, this, &WindowGroup::contentDisappeared);
    // Matched by address alone: when destroyed() is emitted the window's
    // own destructor has run, and it may no longer be used as a MainWindow.
    connect(window, &QObject::destroyed, this, [this, window] { m_windows.removeOne(window); });
    window->show();
    return window;
}

QList<MainWindow *> WindowGroup::windows() const
{
    return m_windows;
}

// topLevelWindows() is in the order the windows were made, so the first main
// window leads it for as long as it exists; topLevelWidgets() has no order.
void WindowGroup::contentDisappeared()
{
    if (shouldQuitWhenContentDisappears(QGuiApplication::topLevelWindows()))
        quit();
}

// Quitting closes every window, and each main window that closes reports its
// content gone again; one request is enough.
void WindowGroup::quit()
{
    if (m_quitRequested)
        return;
    m_quitRequested = true;
    QCoreApplication::quit();
}

// The held assertions are let go while the session bus and the X connection
// still work, rather than left to the teardown of process-wide objects after
// main(). A window closed earlier released its own when it went.
void WindowGroup::releaseHeldAssertions()
{
    for (MainWindow *window : windows())
        window->welcomeView()->sleepHold().release();
}
