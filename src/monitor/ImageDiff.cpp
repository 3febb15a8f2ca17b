#include "monitor/ImageDiff.h"

#include "monitor/ChannelDifference.h"

namespace {

// The largest channel difference that still counts as the same picture.
constexpr int changeThreshold = 5;

// Captures arrive as RGB32; both it and premultiplied ARGB32 hold one
// 0xAARRGGBB word per pixel and are read in place. Anything else is brought
// to premultiplied ARGB32 once, so translucent pixels compare by the colour
// they actually show.
QImage comparableImage(const QImage &image)
{
    if (image.isNull())
        throw ImageDiffError::failedToCreateContext;
    const QImage::Format format = image.format();
    if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied)
        return image;
    QImage converted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (converted.isNull())
        throw ImageDiffError::failedToCreateContext;
    return converted;
}

PixelRows pixelRows(const QImage &image)
{
    return {image.constBits(), image.bytesPerLine(), image.width(), image.height()};
}

} // namespace

int ImageDiff::compare(const QImage &leftImage, const QImage &rightImage) const
{
    // The same pixel data (a still screen hands back the very capture that
    // became the reference) differs by nothing; no need to read it.
    if (!leftImage.isNull() && leftImage.cacheKey() == rightImage.cacheKey())
        return 0;
    const QImage left = comparableImage(leftImage);
    const QImage right = comparableImage(rightImage);
    return largestChannelDifference(pixelRows(left), pixelRows(right));
}

bool didScreenshotChange(const QImage &image1, const QImage &image2)
{
    if (image1.isNull() || image2.isNull())
        return false;
    // A comparison that fails must never raise the alarm, whatever went wrong.
    try {
        return ImageDiff().compare(image1, image2) > changeThreshold;
    } catch (...) {
        return false;
    }
}
