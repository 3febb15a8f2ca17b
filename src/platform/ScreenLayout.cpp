/*
 * Rectangle arithmetic on screen frames: joining two side-by-side frames, picking the frame a
 * rectangle belongs to, and scaling points to device pixels about a screen's origin.
 */
#include "platform/ScreenLayout.h"

#include <cmath>

namespace ScreenLayout {

std::optional<QRectF> combinedFrame(const QList<QRectF> &frames, const std::optional<QRectF> &mainFrame)
{
    if (frames.size() == 1)
        return mainFrame;
    if (frames.size() != 2)
        return std::nullopt;
    const QRectF &first = frames[0];
    const QRectF &second = frames[1];
    // The comparison is exact: a gap or an overlap of any size between the two frames yields
    // nothing.
    if (first.right() != second.left())
        return std::nullopt;
    const qreal height = std::max(first.height(), second.height());
    const qreal bottom = std::max(first.bottom(), second.bottom());
    // For example, (0,0,1920,1080) and (1920,0,1280,1440) give a height of 1440 and a bottom of
    // 1440, so the result is (0,0,3200,1440).
    return QRectF(first.x(), bottom - height, first.width() + second.width(), height);
}

static bool holdsPoint(const QRectF &frame, const QPointF &point)
{
    // Half-open, so a point on the edge between two neighbours belongs to one.
    return point.x() >= frame.left() && point.x() < frame.right() && point.y() >= frame.top()
        && point.y() < frame.bottom();
}

static qreal area(const QRectF &rect)
{
    return rect.isEmpty() ? 0 : rect.width() * rect.height();
}

std::optional<qsizetype> indexOfFrameHolding(const QRectF &rect, const QList<QRectF> &frames)
{
    for (qsizetype i = 0; i < frames.size(); ++i) {
        if (holdsPoint(frames[i], rect.center()))
            return i;
    }
    std::optional<qsizetype> best;
    qreal bestArea = 0;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const qreal shared = area(frames[i].intersected(rect));
        // The comparison is strictly greater: a tie keeps the earlier frame, and a rectangle that
        // shares no area with any frame leaves best empty.
        if (shared > bestArea) {
            bestArea = shared;
            best = i;
        }
    }
    return best;
}

QRect toDevicePixels(const QRectF &rect, const QRectF &screenFrame, qreal devicePixelRatio)
{
    const auto device = [&](qreal point, qreal origin) {
        // For example, a frame left of 1920, a ratio of 2 and a point of 2020 give 1920 + 100 × 2
        // = 2120.
        return static_cast<int>(std::lround(origin + (point - origin) * devicePixelRatio));
    };
    const int left = device(rect.left(), screenFrame.left());
    const int top = device(rect.top(), screenFrame.top());
    const int right = device(rect.right(), screenFrame.left());
    const int bottom = device(rect.bottom(), screenFrame.top());
    // Each edge is rounded on its own, so rectangles that share an edge in points also share it in
    // device pixels.
    return QRect(left, top, right - left, bottom - top);
}

} // namespace ScreenLayout
