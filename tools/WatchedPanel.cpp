#include "WatchedPanel.h"

#include "platform/WindowSystem.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTest>

#include <xcb/xcb.h>

namespace {

const QColor background(30, 42, 56);
const QColor track(58, 74, 92);
const QColor running(64, 156, 255);
const QColor done(76, 175, 80);
const QColor caption(230, 236, 242);
const QColor dimmed(150, 164, 180);

} // namespace

WatchedPanel::WatchedPanel(const QRect &frame)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint)
{
    setGeometry(frame);
}

bool WatchedPanel::showOnScreen()
{
    show();
    if (!QTest::qWaitForWindowExposed(this))
        return false;
    setServerBackground();
    repaint();
    WindowSystem::sync();
    return true;
}

void WatchedPanel::finish()
{
    m_finished = true;
    repaint();
    WindowSystem::sync();
}

void WatchedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), background);

    const QRectF content = QRectF(rect()).adjusted(28, 28, -28, -28);
    QFont title = font();
    title.setPixelSize(18);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(caption);
    painter.drawText(content, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Rendering harbour.blend"));

    const qreal progress = m_finished ? 1.0 : 0.62;
    const QRectF bar(content.left(), content.center().y() - 8, content.width(), 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawRoundedRect(bar, 8, 8);
    painter.setBrush(m_finished ? done : running);
    painter.drawRoundedRect(QRectF(bar.topLeft(), QSizeF(bar.width() * progress, bar.height())), 8, 8);

    QFont detail = font();
    detail.setPixelSize(14);
    painter.setFont(detail);
    painter.setPen(dimmed);
    painter.drawText(content, Qt::AlignLeft | Qt::AlignBottom,
                     m_finished ? QStringLiteral("Done: 600 frames in 41 min")
                                : QStringLiteral("Frame 372 of 600, about 16 min left"));
}

// Without an X background the server leaves what lay on the screen in a part
// that the overlay uncovers until the panel repaints it, and a capture may
// come first.
void WatchedPanel::setServerBackground()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const uint32_t pixel = background.rgb() & 0xffffff; // 24-bit TrueColor
    xcb_change_window_attributes(x11->connection(), xcb_window_t(winId()), XCB_CW_BACK_PIXEL, &pixel);
}
