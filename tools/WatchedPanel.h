#pragma once

#include "ScreenPatch.h"

// Something a user waits on, for pictures of a main window at work: a patch
// of the desktop painted as a render job's progress bar, that can finish.
class WatchedPanel : public ScreenPatch
{
public:
    // `frame` in points, global desktop coordinates.
    explicit WatchedPanel(const QRect &frame);

    // The job is done: a full green bar and another caption.
    void finish();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_finished = false;
};
