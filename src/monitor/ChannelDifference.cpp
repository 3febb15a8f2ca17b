#include "monitor/ChannelDifference.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

// The comparison runs on every capture, so it has to stream through both
// images at memory speed. The loops below use the compiler's generic vector
// type; on x86 target_clones builds them once for AVX2 and once for the
// baseline instruction set and picks the right one when the program loads.
//
// Alpha is not masked per pixel: every byte goes through the same maximum,
// and the lanes that hold alpha are dropped once at the end.

namespace {

constexpr int pixelBytes = 4;
constexpr std::ptrdiff_t vectorBytes = 32;
using Bytes = std::uint8_t __attribute__((vector_size(vectorBytes)));

// The byte of each pixel word that holds alpha (the word is 0xAARRGGBB).
constexpr int alphaByte = std::endian::native == std::endian::little ? 3 : 0;

// Running maxima of one comparison: one vector for whole vector widths and one
// byte per pixel byte for rows too narrow for a vector.
struct Maxima
{
    Bytes lanes = {};
    std::array<std::uint8_t, pixelBytes> bytes = {};
};

[[gnu::always_inline]] inline void foldVector(Maxima &most, const std::uint8_t *a, const std::uint8_t *b)
{
    Bytes left;
    Bytes right;
    std::memcpy(&left, a, sizeof left);
    std::memcpy(&right, b, sizeof right);
    const Bytes difference = (left > right ? left : right) - (left < right ? left : right);
    most.lanes = most.lanes > difference ? most.lanes : difference;
}

[[gnu::always_inline]] inline void foldVector(Maxima &most, const std::uint8_t *a)
{
    Bytes left;
    std::memcpy(&left, a, sizeof left);
    most.lanes = most.lanes > left ? most.lanes : left;
}

[[gnu::always_inline]] inline void foldPixels(Maxima &most, const std::uint8_t *a, const std::uint8_t *b,
                                              std::ptrdiff_t count)
{
    for (std::ptrdiff_t i = 0; i < count; i += pixelBytes) {
        for (int k = 0; k < pixelBytes; ++k) {
            const std::uint8_t left = a[i + k];
            const std::uint8_t right = b[i + k];
            most.bytes[k] = std::max<std::uint8_t>(most.bytes[k], left > right ? left - right : right - left);
        }
    }
}

[[gnu::always_inline]] inline void foldPixels(Maxima &most, const std::uint8_t *a, std::ptrdiff_t count)
{
    for (std::ptrdiff_t i = 0; i < count; i += pixelBytes) {
        for (int k = 0; k < pixelBytes; ++k)
            most.bytes[k] = std::max(most.bytes[k], a[i + k]);
    }
}

// Folds `count` bytes (whole pixels) of `a` against `b`. A span of at least
// one vector ends with a vector that overlaps the previous one instead of a
// scalar tail; spans start on a pixel boundary, so every lane still holds the
// same byte of a pixel.
[[gnu::always_inline]] inline void foldSpan(Maxima &most, const std::uint8_t *a, const std::uint8_t *b,
                                            std::ptrdiff_t count)
{
    if (count < vectorBytes) {
        foldPixels(most, a, b, count);
        return;
    }
    const std::ptrdiff_t last = count - vectorBytes;
    for (std::ptrdiff_t i = 0; i < last; i += vectorBytes)
        foldVector(most, a + i, b + i);
    foldVector(most, a + last, b + last);
}

// Folds `count` bytes of `a` against zero: left pixels that the right image
// does not cover.
[[gnu::always_inline]] inline void foldSpan(Maxima &most, const std::uint8_t *a, std::ptrdiff_t count)
{
    if (count < vectorBytes) {
        foldPixels(most, a, count);
        return;
    }
    const std::ptrdiff_t last = count - vectorBytes;
    for (std::ptrdiff_t i = 0; i < last; i += vectorBytes)
        foldVector(most, a + i);
    foldVector(most, a + last);
}

int largestColourByte(const Maxima &most)
{
    std::array<std::uint8_t, pixelBytes> bytes = most.bytes;
    for (int lane = 0; lane < vectorBytes; ++lane)
        bytes[lane % pixelBytes] = std::max<std::uint8_t>(bytes[lane % pixelBytes], most.lanes[lane]);
    bytes[alphaByte] = 0;
    return *std::max_element(bytes.begin(), bytes.end());
}

bool isPacked(const PixelRows &rows)
{
    return rows.bytesPerLine == std::ptrdiff_t(rows.width) * pixelBytes;
}

// Rows packed back to back with the same width in both images line up as one
// long row, so the whole image is folded in one run with a single tail.
// The right image's rows stay aligned with the left's, and left rows past the
// right image's end still fall outside it.
PixelRows asOneRow(const PixelRows &rows)
{
    return {rows.bits, std::ptrdiff_t(rows.width) * rows.height * pixelBytes, rows.width * rows.height, 1};
}

} // namespace

#if defined(__x86_64__) || defined(__i386__)
#define WITH_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define WITH_VECTOR_CLONES
#endif

WITH_VECTOR_CLONES
int largestChannelDifference(const PixelRows &leftRows, const PixelRows &rightRows)
{
    const bool joinRows = leftRows.width == rightRows.width && isPacked(leftRows) && isPacked(rightRows);
    const PixelRows left = joinRows ? asOneRow(leftRows) : leftRows;
    const PixelRows right = joinRows ? asOneRow(rightRows) : rightRows;
    const int coveredHeight = std::min(left.height, right.height);
    const std::ptrdiff_t rowBytes = std::ptrdiff_t(left.width) * pixelBytes;
    const std::ptrdiff_t coveredBytes = std::ptrdiff_t(std::min(left.width, right.width)) * pixelBytes;
    Maxima most;
    for (int y = 0; y < left.height; ++y) {
        const std::uint8_t *a = left.bits + y * left.bytesPerLine;
        if (y < coveredHeight) {
            foldSpan(most, a, right.bits + y * right.bytesPerLine, coveredBytes);
            foldSpan(most, a + coveredBytes, rowBytes - coveredBytes);
        } else {
            foldSpan(most, a, rowBytes);
        }
    }
    return largestColourByte(most);
}
