#pragma once

#include "StandardOutputCapture.h"

#include "monitor/SleepAssertion.h"

#include <QByteArray>

// What one change of the "No Sleep Mode" switch prints: empty when it
// worked, preventSleep's one line when it failed.
inline QByteArray printedBy(bool enable)
{
    StandardOutputCapture output;
    preventSleep(enable);
    return output.text();
}
