#pragma once

#include <QEventLoop>
#include <QTimer>

#include <ctime>

// What the benchmarks that measure the app at rest share: letting the event
// loop run for a while, and the CPU time the whole process has used.

inline void runEventLoop(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// All threads of the process, so work handed to a sound or screen-cast
// thread counts too.
inline double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}
