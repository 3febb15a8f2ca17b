#include "ui/BellButton.h"

#include "monitor/ImageModel.h"
#include "platform/Timer.h"
#include "ui/Symbol.h"

#include <QPainter>

namespace {

const QColor circleColor(10, 132, 255);

} // namespace

BellButton::BellButton(std::shared_ptr<ImageModel> imageModel, QWidget *parent)
    : QAbstractButton(parent)
    , m_imageModel(std::move(imageModel))
{
    // The widget reaches drawnLower above and below its slot so the lowered
    // circle is never cut off; its centre stays the slot's centre.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Like the other controls of the window: focus from the keyboard only,
    // so a click leaves no focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    // A toggle to a screen reader: checked while alerts are on. Every change
    // of the checked state is a press, so a reader's toggle action, which
    // does not click, acts on the model as a click does.
    setCheckable(true);
    setChecked(true);
    connect(this, &QAbstractButton::toggled, this, &BellButton::press);
    describeState();
}

QRectF BellButton::circleRect() const
{
    QRectF circle(0, 0, diameter, diameter);
    circle.moveCenter(QRectF(rect()).center() + QPointF(0, drawnLower));
    return circle;
}

QSize BellButton::sizeHint() const
{
    return QSize(diameter, diameter + 2 * drawnLower);
}

QSize BellButton::minimumSizeHint() const
{
    return sizeHint();
}

void BellButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = circleRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() ? circleColor.darker(125) : circleColor);
    painter.drawEllipse(circle);
    if (hasFocus()) {
        painter.setPen(QPen(QColor(255, 255, 255, 150), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(1.5, 1.5, -1.5, -1.5));
    }

    QRectF symbolBox(0, 0, symbolSize, symbolSize);
    symbolBox.moveCenter(circle.center());
    Symbol::paint(painter, m_isPressed ? Symbol::BellSlash : Symbol::Bell, symbolBox, Qt::white);
}

bool BellButton::hitButton(const QPoint &position) const
{
    const QRectF circle = circleRect();
    const QPointF offset = QPointF(position) + QPointF(0.5, 0.5) - circle.center();
    const qreal radius = circle.width() / 2;
    return offset.x() * offset.x() + offset.y() * offset.y() <= radius * radius;
}

void BellButton::press()
{
    m_isPressed = !m_isPressed;
    m_imageModel->toggleIsPressedBellButton();
    // A copy: a timer that fires at once must not lose its owner under us.
    const std::shared_ptr<Timer> timer = m_imageModel->screenshotTimer();
    if (timer) {
        if (!m_imageModel->isPressedBellButton())
            timer->setFireDate(Timer::distantFuture());
        else
            timer->setFireDate(QDateTime::currentDateTimeUtc());
    }
    describeState();
    update();
}

void BellButton::describeState()
{
    const QString state = m_isPressed ? tr("Alerts off") : tr("Alerts on");
    setAccessibleName(state);
    setToolTip(m_isPressed ? tr("Alerts off: press to turn them on") : tr("Alerts on: press to turn them off"));
}
