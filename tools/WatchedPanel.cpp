/*
 * Paints a patch of the desktop as a render job's progress, in one of two looks chosen by
 * m_finished: a blue bar at 62 % with frames left, or a full green bar with a done caption.
 */
#include "WatchedPanel.h"

#include <QPainter>

namespace {

const QColor background(30, 42, 56);
const QColor track(58, 74, 92);
const QColor running(64, 156, 255);
const QColor done(76, 175, 80);
const QColor caption(230, 236, 242);
const QColor dimmed(150, 164, 180);

} // namespace

WatchedPanel::WatchedPanel(const QRect &frame)
    : ScreenPatch(frame, background)
{
}

void WatchedPanel::finish()
{
    // Set before setColor, so the repaint that setColor brings draws the finished look.
    m_finished = true;
    // Repaints and waits until the server shows it.
    setColor(background);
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
    // The fill is the bar's width times progress; a 400-wide panel leaves content 344 wide, so the
    // blue fill is about 213 and the green fill 344.
    painter.drawRoundedRect(QRectF(bar.topLeft(), QSizeF(bar.width() * progress, bar.height())), 8, 8);

    QFont detail = font();
    detail.setPixelSize(14);
    painter.setFont(detail);
    painter.setPen(dimmed);
    painter.drawText(content, Qt::AlignLeft | Qt::AlignBottom,
                     m_finished ? QStringLiteral("Done: 600 frames in 41 min")
                                : QStringLiteral("Frame 372 of 600, about 16 min left"));
}
