#pragma once

#include "monitor/SelectionGeometry.h"

#include <QImage>
#include <QRectF>
#include <QWidget>

#include <memory>

class ImageModel;

// The content of a selection overlay: the screen under it, dimmed, with the
// outline of the rectangle being dragged. Releasing the mouse starts
// monitoring that rectangle and emits selectionFinished().
class OverlayView : public QWidget
{
    Q_OBJECT

public:
    // frame: where the overlay lies on the desktop, in global points.
    OverlayView(const QRectF &frame, std::shared_ptr<ImageModel> imageModel, QWidget *parent = nullptr);

    const std::shared_ptr<ImageModel> &imageModel() const { return m_imageModel; }
    const SelectionGeometry &selection() const { return m_selection; }

    // What lay on the screen before the overlay covered it.
    void setBackground(const QImage &image);

signals:
    void selectionFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Shows the screen as it was, neither dimmed nor outlined, so that
    // whatever the overlay leaves behind as it goes matches what lies under it.
    void uncover();

    QRectF m_frame;
    std::shared_ptr<ImageModel> m_imageModel;
    SelectionGeometry m_selection;
    QImage m_background;
    bool m_uncovered = false;
};
