#pragma once

// Layout lengths in points (logical pixels) shared by the main window's
// widgets: the amounts a stack or a padding takes when none is given.
namespace Metrics {

inline constexpr int defaultPadding = 16;
inline constexpr int defaultSpacing = 8;
// The shortest a flexible spacer becomes when space runs out.
inline constexpr int spacerMinimumLength = 8;

} // namespace Metrics
