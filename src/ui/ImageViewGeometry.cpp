/*
 * Works out where the preview's frame, border line and image lie: imageFrame fits the image to the
 * offered space and centres it, alignedToPixels snaps that frame inward to device pixels, and
 * borderLine and imageRect inset it again; shownFrame reuses imageFrame for hovering.
 */
#include "ui/ImageViewGeometry.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

QRectF ImageViewGeometry::imageFrame(const QSizeF &imageSize, const QRectF &offered)
{
    // Clamped at zero, so a space narrower than two paddings gives an empty room, not a negative
    // size.
    const QSizeF room(std::max<qreal>(0, offered.width() - 2 * padding),
                      std::max<qreal>(0, offered.height() - 2 * padding));
    QSizeF fitted(0, 0);
    // An image with no width or height keeps fitted at 0x0, so its frame is the padding alone.
    // Example: 400x200 offered 200x100 gives room 198x98, fitted 196x98, frame 198x100.
    if (imageSize.width() > 0 && imageSize.height() > 0)
        fitted = imageSize.scaled(room, Qt::KeepAspectRatio);
    const QSizeF frameSize(fitted.width() + 2 * padding, fitted.height() + 2 * padding);
    QRectF frame(QPointF(0, 0), frameSize);
    frame.moveCenter(offered.center());
    return frame;
}

QRectF ImageViewGeometry::alignedToPixels(const QRectF &frame, const QTransform &toDevice)
{
    if (!toDevice.isInvertible())
        return frame;
    // Inwards, so the frame never reaches past what it was given; the slack
    // keeps an edge already on a pixel boundary where it is.
    constexpr qreal slack = 1e-6;
    const QRectF device = toDevice.mapRect(frame);
    const QRectF aligned(QPointF(std::ceil(device.left() - slack), std::ceil(device.top() - slack)),
                         QPointF(std::floor(device.right() + slack), std::floor(device.bottom() + slack)));
    // A frame thinner than one device pixel would vanish once aligned, so it is returned
    // unaligned.
    if (aligned.width() <= 0 || aligned.height() <= 0)
        return frame;
    return toDevice.inverted().mapRect(aligned);
}

QRectF ImageViewGeometry::borderLine(const QRectF &frame)
{
    const qreal half = borderWidth / 2;
    return frame.adjusted(half, half, -half, -half);
}

QRectF ImageViewGeometry::imageRect(const QRectF &frame)
{
    return frame.adjusted(padding, padding, -padding, -padding);
}

QRectF ImageViewGeometry::shownFrame(const QImage &shown, const QRectF &offered)
{
    if (shown.isNull())
        return offered;
    return imageFrame(sizeInPoints(shown), offered);
}

QSizeF ImageViewGeometry::sizeInPoints(const QImage &image)
{
    return image.deviceIndependentSize();
}
