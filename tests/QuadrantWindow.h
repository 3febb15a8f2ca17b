#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

// A frameless top-level window at a fixed place on the desktop, painted in
// four flat colours, one per quadrant, so a capture of any part of it can be
// checked pixel for pixel.
class QuadrantWindow : public QWidget
{
public:
    // `frame` in points, global desktop coordinates; even sizes keep the
    // quadrants whole.
    explicit QuadrantWindow(const QRect &frame);

    // Shows the window and waits until it is exposed.
    bool showAndWait();

    // What a capture of `area` (in points, global) shows when `area` lies
    // within the window, at the given pixel ratio.
    QImage expectedCapture(const QRect &area, qreal devicePixelRatio) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintQuadrants(class QPainter &painter) const;
};
