#pragma once

#include <cstddef>
#include <cstdint>

// Rows of 32-bit pixels in memory, one machine word per pixel with alpha in
// the word's top byte. Rows may be padded: bytesPerLine can exceed width * 4.
struct PixelRows
{
    const std::uint8_t *bits = nullptr;
    std::ptrdiff_t bytesPerLine = 0;
    int width = 0;
    int height = 0;
};

// The largest absolute difference of one colour byte (alpha excluded) between
// corresponding pixels, over the left rows' width and height. Left pixels that
// the right rows do not cover are measured against zero.
int largestChannelDifference(const PixelRows &left, const PixelRows &right);
