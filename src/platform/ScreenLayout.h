#pragma once

#include <QList>
#include <QRect>
#include <QRectF>

#include <optional>

// Arithmetic over screen frames (points, global top-left-origin desktop
// coordinates), kept apart from QScreen so it can be checked without a
// display server.
namespace ScreenLayout {

// One frame and a main frame: the main frame. Exactly two frames where the
// second starts exactly at the first's right edge: one rectangle as wide as
// both, as high as the higher one, standing on the lower of the two bottom
// edges (so it need not cover both screens vertically). Anything else:
// nothing.
std::optional<QRectF> combinedFrame(const QList<QRectF> &frames, const std::optional<QRectF> &mainFrame);

// The index of the frame holding the centre of `rect`, else of the frame
// sharing the largest area with it; nothing when it touches no frame.
std::optional<qsizetype> indexOfFrameHolding(const QRectF &rect, const QList<QRectF> &frames);

// `rect` in device pixels of the desktop, for a rectangle lying on the screen
// with the given frame and pixel ratio. Qt's high-DPI scaling on X11 keeps
// each screen's native top-left corner and scales only the distances from
// it, so a screen's frame origin is also its origin in device pixels.
QRect toDevicePixels(const QRectF &rect, const QRectF &screenFrame, qreal devicePixelRatio);

} // namespace ScreenLayout
