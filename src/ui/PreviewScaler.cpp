#include "ui/PreviewScaler.h"

QImage PreviewScaler::scaled(const QImage &image, const QSize &pixels)
{
    const QSize sampled = pixels * samplesPerPixel;
    // Qt's smooth filter reads every pixel of its source, which for a
    // full-screen capture costs milliseconds a tick. Picking a few samples
    // per drawn pixel first reads only the pixels it keeps; the smooth
    // filter then averages those, a box filter over a grid of samples.
    if (image.width() > sampled.width() && image.height() > sampled.height()) {
        return image.scaled(sampled, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
