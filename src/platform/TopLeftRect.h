#pragma once

#include <QRectF>

// A rectangle in points in global desktop coordinates: the origin is the
// top-left corner of the X11 root window and y grows downward. This is the
// form in which a watched selection is stored and captured; the name keeps
// the convention visible wherever such a rectangle travels.
struct TopLeftRect
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    static TopLeftRect fromRectF(const QRectF &rect);
    QRectF toRectF() const;

    bool operator==(const TopLeftRect &) const = default;
};
