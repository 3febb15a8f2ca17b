#pragma once

#include <QtGlobal>

// The id of the last display-sleep assertion created; 0 before the first.
extern quint32 assertionID;

// true holds an assertion that keeps the display (and with it the computer)
// awake; false releases the assertion whose id assertionID holds.
void preventSleep(bool enable);
