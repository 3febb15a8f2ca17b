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
    // `frame` shrunk to whole device pixels, `toDevice` being the painter's
    // device transform (a scale and a shift): a line drawn along its edge
    // then covers whole pixels in its exact colour, at any pixel ratio and
    // wherever the view stands in its window.
    static QRectF alignedToPixels(const QRectF &frame, const QTransform &toDevice);
    // The centre line of the border: the 1-point line drawn along it lies
    // wholly inside `frame`, over the padding, so nothing of it is clipped.
    static QRectF borderLine(const QRectF &frame);
    // The image itself inside a frame made by imageFrame().
    static QRectF imageRect(const QRectF &frame);
    // The area the pointer hovers over: the frame of the image when there is
    // one (null `shown` means none), else all of `offered` (the message).
    static QRectF shownFrame(const QImage &shown, const QRectF &offered);
    // An image's size in points (its pixels over its pixel ratio).
    static QSizeF sizeInPoints(const QImage &image);
};
