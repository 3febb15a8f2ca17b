#include "ui/OverlayView.h"

#include "monitor/ImageModel.h"
#include "monitor/MonitoringLoop.h"
#include "platform/Timer.h"

#include <QMouseEvent>
#include <QPainter>

OverlayView::OverlayView(const QRectF &frame, std::shared_ptr<ImageModel> imageModel, QWidget *parent)
    : QWidget(parent)
    , m_frame(frame)
    , m_imageModel(std::move(imageModel))
{
    // Every pixel is painted each time.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void OverlayView::setBackground(const QImage &image)
{
    m_background = image;
    update();
}

void OverlayView::paintEvent(QPaintEvent *)
{
    // Drawing a new overlay stops the run of the previous selection.
    if (const std::shared_ptr<Timer> &timer = m_imageModel->screenshotTimer())
        timer->invalidate();

    // No antialiasing: the outline is a one-pixel line on whole pixels and
    // would otherwise smear over two.
    QPainter painter(this);
    const QRectF bounds = rect();
    // Without a compositing manager an X11 window cannot be translucent, so
    // the overlay shows the screen it covers and dims that instead.
    painter.fillRect(bounds, Qt::black);
    if (!m_background.isNull())
        painter.drawImage(bounds, m_background);
    if (m_uncovered)
        return;
    painter.fillRect(bounds, QColor::fromRgbF(0, 0, 0, 0.3));

    QPen outline(Qt::white, 1);
    outline.setCosmetic(true);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_selection.rect());
}

void OverlayView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_selection.begin(event->position());
    update();
}

void OverlayView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_selection.dragTo(event->position());
    update();
}

void OverlayView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    uncover();
    startMonitoring(m_imageModel, SelectionGeometry::inDesktop(m_selection.rect(), m_frame));
    emit selectionFinished();
}

void OverlayView::uncover()
{
    // Without a compositing manager the server leaves these pixels in place
    // wherever a window beneath has no background of its own, until that
    // window repaints, which a busy one does only some hundred milliseconds
    // later; a compositing manager that fades the overlay out blends them
    // with the screen for as long. Either way the watched area then shows
    // what was there, not a dimmed copy with an outline.
    if (m_background.isNull())
        return;
    m_uncovered = true;
    // Drawn now, before the window is hidden: the hide follows this paint in
    // the display server's queue.
    repaint();
}
