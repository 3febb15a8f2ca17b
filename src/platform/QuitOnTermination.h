#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the session's request to end the process (SIGTERM, as a logout or
// `kill` sends; SIGINT, Ctrl+C in the terminal that started it) into an
// ordinary quit of the application, so that everything done on the way out
// of a quit (the alarm ending, the display-sleep holds released) happens
// rather than the process just vanishing.
//
// The signal handler only writes a byte into a pipe; the application reads
// it on its event loop. One instance at a time; the default dispositions
// come back when it goes.
class QuitOnTermination : public QObject
{
    Q_OBJECT

public:
    explicit QuitOnTermination(QObject *parent = nullptr);
    ~QuitOnTermination() override;

private:
    void readSignal();

    int m_fds[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
};
