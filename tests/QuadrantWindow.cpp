/*
 * Paints a window in four flat quadrants and builds the image that a capture of part of it should
 * show. It does this by running the same painting onto an offscreen image, shifted to the captured
 * area.
 */
#include "QuadrantWindow.h"

#include <QPainter>
#include <QTest>

QuadrantWindow::QuadrantWindow(const QRect &frame)
{
    // Bypassing any window manager keeps the window exactly where it is put.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                   | Qt::X11BypassWindowManagerHint);
    setGeometry(frame);
}

bool QuadrantWindow::showAndWait()
{
    show();
    return QTest::qWaitForWindowExposed(this);
}

QImage QuadrantWindow::expectedCapture(const QRect &area, qreal devicePixelRatio) const
{
    // The image is sized in pixels (area times ratio). Setting its pixel ratio lets the painter
    // work in points.
    QImage image(area.size() * devicePixelRatio, QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    // Example: with the window at (300,160) and the area at (313,167), painting shifts by
    // (-13,-7).
    painter.translate(geometry().topLeft() - area.topLeft());
    paintQuadrants(painter);
    return image;
}

void QuadrantWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintQuadrants(painter);
}

void QuadrantWindow::paintQuadrants(QPainter &painter) const
{
    // With an odd size, the last row or column is left unpainted.
    const int w = width() / 2;
    const int h = height() / 2;
    painter.fillRect(0, 0, w, h, QColor(220, 20, 60));
    painter.fillRect(w, 0, w, h, QColor(30, 200, 90));
    painter.fillRect(0, h, w, h, QColor(40, 70, 230));
    painter.fillRect(w, h, w, h, QColor(250, 210, 10));
}
