/*
 * Converts between TopLeftRect and QRectF field for field, coordinates unchanged.
 */
#include "platform/TopLeftRect.h"

TopLeftRect TopLeftRect::fromRectF(const QRectF &rect)
{
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

QRectF TopLeftRect::toRectF() const
{
    return {x, y, width, height};
}
