/*
 * Returns the two fixed message texts, which the capture step compares against by value.
 */
#include "monitor/ScreenshotMessage.h"

QString ScreenshotMessage::placeholder()
{
    return QStringLiteral("Screenshot will appear here");
}

QString ScreenshotMessage::captureFailed()
{
    return QStringLiteral("Failed to take screenshot of selected area.");
}
