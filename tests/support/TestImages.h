#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

// An image of one colour, as captures and previews are made of in tests.
inline QImage filled(const QSize &size, const QColor &colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

inline QImage filled(int width, int height, const QColor &colour, QImage::Format format = QImage::Format_RGB32)
{
    return filled(QSize(width, height), colour, format);
}
