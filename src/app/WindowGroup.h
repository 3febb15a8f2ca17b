#pragma once

#include <QList>
#include <QObject>

class MainWindow;

// The application's main windows. Any window can open another, and closing
// one ends the application unless the first window of the application is
// minimised at that moment. On the way out the group lets go of what the
// process holds for all windows: the display-sleep assertion and the alarm.
class WindowGroup : public QObject
{
    Q_OBJECT

public:
    explicit WindowGroup(QObject *parent = nullptr);
    ~WindowGroup() override;

    MainWindow *openWindow();
    QList<MainWindow *> windows() const;

private:
    void contentDisappeared();
    void quit();
    void releaseHeldAssertions();

    // Every main window that still exists; each leaves the list as it is
    // destroyed.
    QList<MainWindow *> m_windows;
    bool m_quitRequested = false;
};
