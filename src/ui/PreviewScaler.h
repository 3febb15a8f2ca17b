#pragma once

#include <QImage>
#include <QSize>

// Brings a capture to the size the preview draws it at. Captures are often
// many times larger than the preview (a whole 4K screen drawn a few hundred
// pixels wide), and a new one arrives every tick.
class PreviewScaler
{
public:
    // `image` scaled to exactly `pixels`, filtered so that text and edges
    // read smoothly, at a cost that follows the drawn size rather than the
    // capture's.
    static QImage scaled(const QImage &image, const QSize &pixels);

    // How many samples along each axis a drawn pixel averages when the
    // capture is much larger than the drawn size.
    static constexpr int samplesPerPixel = 2;
};
