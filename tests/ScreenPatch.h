#pragma once

#include "platform/WindowSystem.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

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
        repaint();
        WindowSystem::sync();
        return true;
    }

    void setColor(const QColor &color)
    {
        m_color = color;
        repaint();
        WindowSystem::sync();
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_color); }

private:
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
