#include "ui/BlueButton.h"

#include <QFontMetrics>
#include <QPainter>

BlueButton::BlueButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
    // Keyboard focus only: a click must not draw the focus ring, or the
    // pressed button would look different from the released one.
    setFocusPolicy(Qt::TabFocus);
}

QRect BlueButton::labelRect() const
{
    const bool leftToRight = layoutDirection() == Qt::LeftToRight;
    const int right = padding + (leftToRight ? extraTrailingPadding : 0);
    const int left = padding + (leftToRight ? 0 : extraTrailingPadding);
    return rect().adjusted(left, padding, -right, -padding);
}

QSize BlueButton::sizeHint() const
{
    const QSize label = fontMetrics().size(Qt::TextShowMnemonic, text());
    return QSize(label.width() + 2 * padding + extraTrailingPadding, label.height() + 2 * padding);
}

QSize BlueButton::minimumSizeHint() const
{
    return sizeHint();
}

void BlueButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Highlight));
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    if (hasFocus()) {
        painter.setPen(QPen(QColor(255, 255, 255, 150), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), cornerRadius - 1.5, cornerRadius - 1.5);
    }
    // Deliberately no isDown() branch: pressing must not change the look.
    painter.setPen(Qt::white);
    painter.drawText(labelRect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}
