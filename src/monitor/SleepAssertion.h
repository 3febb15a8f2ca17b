#pragma once

#include <QtGlobal>

#include <optional>

// The id of the last display-sleep assertion created; 0 before the first.
extern quint32 assertionID;

// true holds an assertion that keeps the display (and with it the computer)
// awake; false releases the assertion whose id assertionID holds.
void preventSleep(bool enable);

// The two halves of preventSleep for a caller that keeps the id of its own
// assertion, so that several callers' assertions never share one id. Each
// prints preventSleep's line on failure. createSleepAssertion writes the new
// id into `id` and into assertionID, and returns whether it holds one.
// releaseSleepAssertion without an id (its creation failed) releases nothing
// and fails as the release of an id that is not held does.
bool createSleepAssertion(quint32 &id);
void releaseSleepAssertion(std::optional<quint32> id);
