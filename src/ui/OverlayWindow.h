#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <memory>

class ImageModel;
class OverlayView;
class ScreenGrabber;

// The frameless window, above ordinary windows, on which the user drags out
// the rectangle to watch. Each press of "Select watch bounds" makes one; it
// hides and frees itself when the mouse button is released on it.
class OverlayWindow : public QWidget
{
    Q_OBJECT

public:
    // contentRect: the frame of the screen to cover, in global points.
    OverlayWindow(const QRectF &contentRect, std::shared_ptr<ImageModel> imageModel);
    ~OverlayWindow() override;

    OverlayView *overlayView() const { return m_overlayView; }

    // Shows the window in front of every ordinary window and activates it.
    void showOnTop();

private:
    // Hides the window for good once its selection is made, then frees it.
    void closeAndDelete();

    OverlayView *m_overlayView;
    // Gets the focus back when the overlay goes.
    QPointer<QWidget> m_previouslyActive;
    std::unique_ptr<ScreenGrabber> m_grabber;
};
