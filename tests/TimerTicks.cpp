// A repeating timer of 0.2 s that reports every firing on standard output as
// "tick WALL_CLOCK_MS FIRE_DATE_MS", until it is killed. TimerTest runs it with its wall
// clock moved by libfaketime and watches when the ticks come.
#include "platform/Timer.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const auto timer = Timer::scheduledTimer(0.2, true, [](Timer &firing) {
        std::printf("tick %lld %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()),
                    static_cast<long long>(firing.fireDate().toMSecsSinceEpoch()));
        std::fflush(stdout);
    });
    return QCoreApplication::exec();
}
