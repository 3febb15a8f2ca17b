#pragma once

#include "platform/TopLeftRect.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QScreen>

#include <optional>

class ScreenGrabber;

// One monitor of the desktop, as the rest of the application sees it. Frames
// are in points, in global top-left-origin desktop coordinates (what
// QScreen::geometry() reports).
class Screen
{
public:
    // Every attached monitor, in the window system's order (primary first).
    static QList<Screen> screens();
    // The screen that holds the focused window; the primary screen when no
    // window of ours has the focus; nothing when no screen is attached.
    static std::optional<Screen> main();
    static std::optional<Screen> primary();

    // The screen's 1-based position in screens(): unique among the attached
    // screens and unchanged while the set of monitors stays the same. Zero
    // once the monitor has been unplugged.
    quint32 number() const;
    // Empty once the monitor has been unplugged.
    QRectF frame() const;
    qreal devicePixelRatio() const;
    QScreen *qscreen() const { return m_screen; }

    // Captures `rect` of the desktop, on whichever screen it lies (the one
    // holding its centre, else the one it overlaps most). The image's size in
    // points (deviceIndependentSize()) is the rectangle's size (to within a
    // device pixel at a fractional ratio); its pixels are device pixels,
    // converted with that screen's pixel ratio, which the image carries as
    // its devicePixelRatio(). A null image for a rectangle the desktop
    // refuses (zero size, outside every screen, beyond the desktop, no
    // display server): never a blank one.
    static QImage screenshot(const TopLeftRect &rect, ScreenGrabber &grabber);

    // The frame of the screen whose number is `withId`, if any.
    static std::optional<QRectF> getFrameForScreen(quint32 withId);
    // The main screen's frame when there is one screen; the two frames
    // combined when there are exactly two side by side; nothing otherwise.
    static std::optional<QRectF> getFrameForMultiScreen();

private:
    explicit Screen(QScreen *screen) : m_screen(screen) { }
    // Qt deletes a QScreen when its monitor goes away.
    QPointer<QScreen> m_screen;
};
