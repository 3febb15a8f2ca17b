/*
 * Fixed full-intensity sRGB white and red, independent of any palette.
 */
#include "platform/SystemColor.h"

QColor SystemColor::white()
{
    return QColor(255, 255, 255);
}

QColor SystemColor::red()
{
    return QColor(255, 0, 0);
}
