/*
 * Draws one of the application's SVG symbols as a single-colour glyph. The SVG is rendered into an
 * offscreen image at device-pixel size, and its dark ink is turned into alpha in the requested
 * colour. The image is then tagged with the device pixel ratio and drawn at the box's top-left.
 */
#include "ui/Symbol.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace {

QString resourceFor(Symbol::Kind kind)
{
    switch (kind) {
    case Symbol::Bell:
        return QStringLiteral(":/icons/bell.svg");
    case Symbol::BellSlash:
        return QStringLiteral(":/icons/bell-slash.svg");
    case Symbol::EyeWarning:
        return QStringLiteral(":/icons/eye-warning.svg");
    }
    // Reached only for a value outside the enum, giving an empty path.
    return {};
}

// The icons are drawn in black ink, and white painted over ink erases it
// (QtSvg 6.4 has no masks). Turn that into coverage in the wanted colour.
void inkToColor(QImage &image, const QColor &color)
{
    const QRgb tint = color.rgba();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = qUnpremultiply(line[x]);
            // Opaque black gives ink 255 and opaque white gives 0. Black at alpha 128 gives 128,
            // so white drawn over ink erases it.
            const int ink = qAlpha(pixel) * (255 - qGray(pixel)) / 255;
            const int alpha = ink * qAlpha(tint) / 255;
            line[x] = qPremultiply(qRgba(qRed(tint), qGreen(tint), qBlue(tint), alpha));
        }
    }
}

} // namespace

void Symbol::paint(QPainter &painter, Kind kind, const QRectF &box, const QColor &color)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // A 16.5-point box at ratio 2 becomes 33 pixels; a zero-sized box still gets one pixel.
    const QSize pixels(std::max(1, int(std::ceil(box.width() * ratio))),
                       std::max(1, int(std::ceil(box.height() * ratio))));
    QImage glyph(pixels, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    {
        QSvgRenderer renderer(resourceFor(kind));
        QPainter glyphPainter(&glyph);
        glyphPainter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&glyphPainter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    inkToColor(glyph, color);
    glyph.setDevicePixelRatio(ratio);
    painter.drawImage(box.topLeft(), glyph);
}
