#pragma once

#include <QString>

// The two texts the model's message can hold. They are shown verbatim, not
// translated: the preview shows the model's text as it stands.
class ScreenshotMessage
{
public:
    // Before anything failed, and again once captures work after a failure.
    static QString placeholder();
    // While the captures of the watched area fail.
    static QString captureFailed();
};
