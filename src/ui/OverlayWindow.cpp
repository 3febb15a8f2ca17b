#include "ui/OverlayWindow.h"

#include "monitor/ImageDiffError.h"
#include "monitor/ScreenCapture.h"
#include "platform/ScreenGrabber.h"
#include "platform/WindowSystem.h"
#include "ui/OverlayView.h"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

OverlayWindow::OverlayWindow(const QRectF &contentRect, std::shared_ptr<ImageModel> imageModel)
    : QWidget(nullptr,
              Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                  // Override-redirect: no window manager may move it off
                  // the screen's frame, shrink it around panels or stack
                  // another window above it.
                  | Qt::BypassWindowManagerHint)
    , m_overlayView(new OverlayView(contentRect, std::move(imageModel), this))
{
    setGeometry(contentRect.toAlignedRect());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_overlayView);
    connect(m_overlayView, &OverlayView::selectionFinished, this, &OverlayWindow::closeAndDelete);
}

OverlayWindow::~OverlayWindow() = default;

void OverlayWindow::showOnTop()
{
    // Kept until the overlay goes: on Wayland it holds the desktop's screen
    // cast open for the capture timers that the mouse-up starts.
    m_grabber = ScreenGrabber::create();
    // Taken before the window is shown, so it holds what the overlay covers.
    try {
        m_overlayView->setBackground(captureScreenshot(TopLeftRect::fromRectF(geometry()), *m_grabber));
    } catch (const ImageDiffError &) {
        // Then the overlay is plain dark; selecting works all the same.
    }
    m_previouslyActive = QApplication::activeWindow();
    if (WindowSystem::canPlaceWindows()) {
        show();
    } else {
        // The compositor places windows: a full-screen window on the chosen
        // screen is how to cover exactly that screen.
        create();
        if (QScreen *screen = QGuiApplication::screenAt(geometry().center()))
            windowHandle()->setScreen(screen);
        showFullScreen();
    }
    raise();
    activateWindow();
}

void OverlayWindow::closeAndDelete()
{
    // A finished overlay left open would sit invisibly above every window
    // and keep taking the clicks on this screen. The unmap must have reached
    // the server before the reference capture, or the capture shows the
    // overlay.
    hide();
    WindowSystem::sync();
    deleteLater();
    if (m_previouslyActive)
        m_previouslyActive->activateWindow();
}
