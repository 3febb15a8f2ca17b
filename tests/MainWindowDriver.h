#pragma once

#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <functional>

// What a user does with a main window from outside: choosing menu items and
// waiting for the application to quit.

inline QMenu *menuTitled(MainWindow *window, const QString &title)
{
    for (QAction *action : window->menuBar()->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

inline QAction *actionTexted(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

inline QAction *menuAction(MainWindow *window, const QString &menu, const QString &text)
{
    QMenu *found = menuTitled(window, menu);
    return found ? actionTexted(found, text) : nullptr;
}

// Runs the application's event loop with `act` as its first task. Returns
// whether the application quit on its own within a generous second.
inline bool quitsAfter(const std::function<void()> &act)
{
    bool timedOut = false;
    QTimer::singleShot(0, act);
    QTimer failsafe;
    failsafe.setSingleShot(true);
    QObject::connect(&failsafe, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::quit();
    });
    failsafe.start(1000);
    QApplication::exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !timedOut;
}
