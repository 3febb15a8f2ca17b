#include "monitor/SleepAssertion.h"

#include "platform/PowerAssertions.h"

#include <cstdio>

quint32 assertionID = 0;

namespace {

void printLine(const char *line)
{
    std::puts(line);
    std::fflush(stdout);
}

} // namespace

void preventSleep(bool enable)
{
    PowerAssertions &assertions = PowerAssertions::process();
    if (enable) {
        if (!assertions.create(QStringLiteral("Tarnwick"), QStringLiteral("Prevent system sleep"), assertionID))
            printLine("Error preventing system sleep");
    } else if (!assertions.release(assertionID)) {
        printLine("Error releasing system sleep assertion");
    }
}
