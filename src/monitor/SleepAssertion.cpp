/*
 * Creates and releases system-sleep assertions through the process's PowerAssertions and records
 * the newest id in the global assertionID, which is the only id preventSleep uses.
 */
#include "monitor/SleepAssertion.h"

#include "platform/PowerAssertions.h"

#include <cstdio>

quint32 assertionID = 0;

namespace {

void printLine(const char *line)
{
    // Flushes so the line appears at once even when stdout is a buffered pipe.
    std::puts(line);
    std::fflush(stdout);
}

} // namespace

void preventSleep(bool enable)
{
    if (enable)
        createSleepAssertion(assertionID);
    else
        releaseSleepAssertion(assertionID);
}

bool createSleepAssertion(quint32 &id)
{
    if (!PowerAssertions::process().create(QStringLiteral("Tarnwick"), QStringLiteral("Prevent system sleep"), id)) {
        printLine("Error preventing system sleep");
        return false;
    }
    assertionID = id;
    return true;
}

void releaseSleepAssertion(std::optional<quint32> id)
{
    if (!id || !PowerAssertions::process().release(*id))
        printLine("Error releasing system sleep assertion");
}
