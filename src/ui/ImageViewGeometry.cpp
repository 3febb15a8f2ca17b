#include "ui/ImageViewGeometry.h"

#include <algorithm>

QRectF ImageViewGeometry::imageFrame(const QSizeF &imageSize, const QRectF &offered)
{
    const QSizeF room(std::max<qreal>(0, offered.width() - 2 * padding),
                      std::max<qreal>(0, offered.height() - 2 * padding));
    QSizeF fitted(0, 0);
    if (imageSize.width() > 0 && imageSize.height() > 0)
        fitted = imageSize.scaled(room, Qt::KeepAspectRatio);
    const QSizeF frameSize(fitted.width() + 2 * padding, fitted.height() + 2 * padding);
    QRectF frame(QPointF(0, 0), frameSize);
    frame.moveCenter(offered.center());
    return frame;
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
