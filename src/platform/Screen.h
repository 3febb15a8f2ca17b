#pragma once

#include "platform/TopLeftRect.h"

#include <QImage>
#include <QList>
#include <QRectF>

#include <optional>

class QScreen;
class ScreenGrabber;

// One monitor of the desktop, as the rest of the application sees it. Frames
// are in points, in global top-left-origin desktop coordinates.
class Screen
{
public:
    // Every attached monitor, in the window system's order.
    static QList<Screen> screens();
    // The screen that holds the active window; the primary screen when no
    // window of ours is active; nothing when no screen is attached.
    static std::optional<Screen> main();
    static std::optional<Screen> primary();

    // The screen's number, unique among the attached screens.
    quint32 number() const;
    QRectF frame() const;
    qreal devicePixelRatio() const;
    QScreen *qscreen() const { return m_screen; }

    // Captures `rect` of the desktop. The image's size in points is the
    // rectangle's size; its pixels are device pixels, converted with the
    // pixel ratio of the screen the rectangle lies on. Throws
    // ImageDiffError::failedToCreateScreenshot for a rectangle the desktop
    // refuses (zero size, outside every screen, no display server).
    static QImage screenshot(const TopLeftRect &rect, ScreenGrabber &grabber);

    // The frame of the screen whose number is `withId`, if any.
    static std::optional<QRectF> getFrameForScreen(quint32 withId);
    // The main screen's frame when there is one screen; the two frames
    // combined when there are exactly two side by side; nothing otherwise.
    static std::optional<QRectF> getFrameForMultiScreen();

private:
    explicit Screen(QScreen *screen) : m_screen(screen) { }
    QScreen *m_screen;
};
