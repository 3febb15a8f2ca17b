/*
 * Keeps the press point as the anchor and rebuilds the normalized rectangle from it on each drag;
 * inDesktop shifts that rectangle by the overlay's origin.
 */
#include "monitor/SelectionGeometry.h"

#include <algorithm>
#include <cmath>

void SelectionGeometry::begin(const QPointF &location)
{
    m_initialMouseLocation = location;
    m_rect = QRectF(location, QSizeF(0, 0));
}

void SelectionGeometry::dragTo(const QPointF &location)
{
    m_rect = normalized(m_initialMouseLocation, location);
}

// Example: press at (10,30) and pointer at (4,50) give x 4, y 30, width 6, height 20.
QRectF SelectionGeometry::normalized(const QPointF &start, const QPointF &current)
{
    return QRectF(std::min(start.x(), current.x()), std::min(start.y(), current.y()),
                  std::abs(current.x() - start.x()), std::abs(current.y() - start.y()));
}

TopLeftRect SelectionGeometry::inDesktop(const QRectF &inOverlay, const QRectF &overlayFrame)
{
    // Only the origin moves; the width and height pass through unchanged.
    return {overlayFrame.x() + inOverlay.x(), overlayFrame.y() + inOverlay.y(), inOverlay.width(),
            inOverlay.height()};
}
