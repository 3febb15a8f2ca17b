#pragma once

#include "monitor/SleepHold.h"

#include <QMainWindow>

class WelcomeView;

// One window of the group: a WelcomeView of its own (so its own model and
// switch), the File menu a window group offers on Linux, and the Help menu.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);

    WelcomeView *welcomeView() const;
    // What the window's "No Sleep Mode" switch holds; released at the latest
    // when the window goes.
    SleepHold &sleepHold() { return m_sleepHold; }

signals:
    void newWindowRequested();
    void quitRequested();
    // The window has accepted its close; it is still on screen and still in
    // the application's list of windows.
    void contentDisappeared();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void addFileMenu();
    void addHelpMenu();

    SleepHold m_sleepHold;
};
