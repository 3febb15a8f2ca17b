#pragma once

#include <QWidget>

// Something a user waits on, for pictures of a main window at work: a small
// frameless window with a render job's progress bar, at a fixed place on the
// desktop, that can finish.
class WatchedPanel : public QWidget
{
public:
    // `frame` in points, global desktop coordinates.
    explicit WatchedPanel(const QRect &frame);

    // Shows the panel and returns once its pixels are on the screen.
    bool showOnScreen();
    // The job is done: a full green bar and another caption.
    void finish();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setServerBackground();

    bool m_finished = false;
};
