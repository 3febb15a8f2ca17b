#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>

// Where the preview puts what it shows inside the space it is offered.
// Plain geometry, so hover and painting can be checked without a window.
class ImageViewGeometry
{
public:
    static constexpr qreal padding = 1;
    static constexpr qreal cornerRadius = 10;
    static constexpr qreal borderWidth = 1;

    // The image scaled up or down to fit `offered` less the padding, its
    // aspect ratio kept, plus the padding on every edge, centred in
    // `offered`. This is the outline of the border and of the rounded clip.
    static QRectF imageFrame(const QSizeF &imageSize, const QRectF &offered);
    // The image itself inside a frame made by imageFrame().
    static QRectF imageRect(const QRectF &frame);
    // The area the pointer hovers over: the frame of the image when there is
    // one (null `shown` means none), else all of `offered` (the message).
    static QRectF shownFrame(const QImage &shown, const QRectF &offered);
    // An image's size in points (its pixels over its pixel ratio).
    static QSizeF sizeInPoints(const QImage &image);
};
