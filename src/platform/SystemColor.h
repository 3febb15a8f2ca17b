#pragma once

#include <QColor>

// The two colours the monitor paints the preview border with. Pure sRGB
// primaries, not the desktop theme's tinted variants: the border must read
// as "white = unchanged, red = changed" on every theme.
class SystemColor
{
public:
    static QColor white();
    static QColor red();
};
