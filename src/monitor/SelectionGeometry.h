#pragma once

#include "platform/TopLeftRect.h"

#include <QPointF>
#include <QRectF>

// The rectangle the user drags out on a selection overlay, in the overlay's
// own coordinates (top-left origin, points). A press starts it with zero
// size; every drag replaces it with the rectangle between the press and the
// pointer. It is never clipped to the overlay: a drag that leaves the window
// yields a rectangle reaching beyond it.
class SelectionGeometry
{
public:
    void begin(const QPointF &location);
    void dragTo(const QPointF &location);

    QPointF initialMouseLocation() const { return m_initialMouseLocation; }
    QRectF rect() const { return m_rect; }

    // The rectangle between two corners, with non-negative width and height.
    static QRectF normalized(const QPointF &start, const QPointF &current);

    // Where `inOverlay` lies on the desktop, for an overlay that covers
    // `overlayFrame` (global points): the rectangle to capture.
    static TopLeftRect inDesktop(const QRectF &inOverlay, const QRectF &overlayFrame);

private:
    QPointF m_initialMouseLocation;
    QRectF m_rect;
};
