#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The application's own symbols (SVG resources under :/icons), drawn as
// single-colour glyphs in any colour.
class Symbol
{
public:
    enum Kind { Bell, BellSlash, EyeWarning };

    // Paints the symbol filling `box` (logical coordinates of the painter)
    // in `color`, sharp at the painter's device pixel ratio.
    static void paint(QPainter &painter, Kind kind, const QRectF &box, const QColor &color);
};
