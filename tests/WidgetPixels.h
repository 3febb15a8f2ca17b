#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include <functional>

// Small helpers for tests that look at what a widget painted.
namespace WidgetPixels {

inline QImage grab(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The smallest rectangle holding every pixel of `area` that `match` accepts;
// null when none does.
inline QRect boundsOf(const QImage &image, const std::function<bool(QColor)> &match, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (match(image.pixelColor(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

inline bool isBright(QColor c)
{
    return c.red() > 200 && c.green() > 200 && c.blue() > 200;
}

inline bool isOrange(QColor c)
{
    return c.red() > 150 && c.green() > 70 && c.green() < c.red() - 40 && c.blue() < 60;
}

inline bool isNear(QColor a, QColor b, int tolerance = 8)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace WidgetPixels
