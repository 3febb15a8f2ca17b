#pragma once

#include "platform/WindowSystem.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

// A plain coloured window at a fixed place on the desktop: the pixels a test
// watches and changes.
class ScreenPatch : public QWidget
{
public:
    ScreenPatch(const QRect &globalRect, const QColor &color)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint)
        , m_color(color)
    {
        setGeometry(globalRect);
    }

    bool showOnScreen()
    {
        show();
        if (!QTest::qWaitForWindowExposed(this))
            return false;
        setServerBackground();
        repaint();
        WindowSystem::sync();
        return true;
    }

    void setColor(const QColor &color)
    {
        m_color = color;
        setServerBackground();
        repaint();
        WindowSystem::sync();
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_color); }

private:
    // Qt's windows have no X background, so the server leaves whatever was
    // on the screen in a newly exposed part until the client repaints it. A
    // test process under load may repaint after a capture 0.1 s later; with
    // the colour as background the server fills the part itself.
    void setServerBackground()
    {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        const uint32_t pixel = m_color.rgb() & 0xffffff; // 24-bit TrueColor
        xcb_change_window_attributes(x11->connection(), xcb_window_t(winId()), XCB_CW_BACK_PIXEL, &pixel);
    }

    QColor m_color;
};

// Whether every pixel of `image` has the colour `color` (alpha ignored).
inline bool isFilledWith(const QImage &image, const QColor &color)
{
    if (image.isNull())
        return false;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            if ((rgb.pixel(x, y) & 0xffffff) != (color.rgb() & 0xffffff))
                return false;
        }
    }
    return true;
}
