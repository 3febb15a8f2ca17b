#pragma once

// Failures of the capture and of the comparison. Callers react only to the
// fact of a failure; no case carries a text.
enum class ImageDiffError {
    failedToCreateScreenshot,
    failedToCreateFilter,
    failedToCreateContext,
};
