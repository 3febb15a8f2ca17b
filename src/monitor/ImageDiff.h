#pragma once

#include "monitor/ImageDiffError.h"

#include <QImage>

// Measures how much two captures differ.
class ImageDiff
{
public:
    // The largest absolute difference of the red, green or blue values of
    // corresponding pixels, 0 to 255, over the left image's pixel rectangle.
    // Alpha is ignored. Pixels of the left image that the right image does
    // not cover are compared against transparent black. Throws ImageDiffError
    // when the images cannot be compared.
    int compare(const QImage &leftImage, const QImage &rightImage) const;
};

// Whether the newest capture `image2` differs from the reference `image1` by
// more than 5. An absent (null) image or a failed comparison counts as no change.
bool didScreenshotChange(const QImage &image1, const QImage &image2);
