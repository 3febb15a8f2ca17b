/*
 * Draws a checkable button as a row of a warning symbol, a label and a sliding track, with a
 * caption below naming the state in orange or gray. The value lives in a Binding held elsewhere:
 * setIsOn writes it, mirrors it into Qt's checked state, refreshes the accessible description and
 * calls the change handler, and Qt's own toggles reach it through followCheckedState. All sizes
 * derive from font metrics, so a font change asks for new geometry.
 */
#include "ui/SliderToggle.h"

#include "ui/Metrics.h"
#include "ui/Symbol.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The symbol and label are always drawn in orange; the track and caption use it only while on.
const QColor orange(255, 159, 10);
const QColor gray(142, 142, 147);
constexpr qreal symbolGap = 5;
constexpr qreal labelToTrack = 8;
constexpr qreal knobInset = 2;

} // namespace

SliderToggle::SliderToggle(Binding<bool> isOn, QString onText, QString offText, ChangeHandler onChange,
                           QWidget *parent)
    : QAbstractButton(parent)
    , m_isOn(std::move(isOn))
    , m_onText(std::move(onText))
    , m_offText(std::move(offText))
    , m_onChange(std::move(onChange))
{
    setText(tr("No Sleep Mode"));
    setAccessibleName(text());
    setCheckable(true);
    // Runs before the toggled connection below, so the initial value calls no handler.
    setChecked(m_isOn.get());
    // Qt's own toggle paths (accessibility actions, toggle()) change the
    // checked state directly; route them through the owner's value too.
    connect(this, &QAbstractButton::toggled, this, &SliderToggle::followCheckedState);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    describeState();
}

void SliderToggle::setIsOn(bool isOn)
{
    // An unchanged value neither notifies nor repaints.
    if (isOn == m_isOn.get())
        return;
    m_isOn.set(isOn);
    // Marks the setChecked below as this method's own, so the toggled signal it emits is not fed
    // back into setIsOn.
    m_writingCheckedState = true;
    setChecked(isOn);
    m_writingCheckedState = false;
    describeState();
    update();
    // The handler runs last, once the widget already shows and describes the new value.
    m_onChange(m_isOn.get());
}

void SliderToggle::followCheckedState(bool checked)
{
    if (!m_writingCheckedState)
        setIsOn(checked);
}

// A click flips the bound value rather than Qt's checked flag; setIsOn then sets the flag to
// match.
void SliderToggle::nextCheckState()
{
    setIsOn(!m_isOn.get());
}

QColor SliderToggle::captionColor() const
{
    return isOn() ? orange : gray;
}

void SliderToggle::describeState()
{
    setAccessibleDescription(caption());
}

QFont SliderToggle::captionFont() const
{
    // A footnote: a step below the body text.
    QFont footnote = font();
    // A font given in pixels reports a point size of -1, so it is scaled in pixels instead; either
    // way it is 85% of the body, at least 7 points or 9 pixels. Example: 13 pt gives 11.05 pt, 8
    // pt gives 6.8 raised to 7.
    if (font().pointSizeF() > 0)
        footnote.setPointSizeF(std::max(7.0, font().pointSizeF() * 0.85));
    else
        footnote.setPixelSize(std::max(9, qRound(font().pixelSize() * 0.85)));
    return footnote;
}

QSizeF SliderToggle::rowSize() const
{
    const QFontMetricsF metrics(font());
    const qreal symbol = std::ceil(metrics.height());
    // The symbol is a square as wide as a line is tall, followed by a gap, the label, a gap and
    // the track.
    const qreal width = symbol + symbolGap + metrics.horizontalAdvance(text()) + labelToTrack + trackWidth;
    return QSizeF(std::ceil(width), std::max<qreal>(trackHeight, symbol));
}

qreal SliderToggle::captionWidth() const
{
    const QFontMetricsF metrics(captionFont());
    return std::ceil(std::max(metrics.horizontalAdvance(m_onText), metrics.horizontalAdvance(m_offText)));
}

QSize SliderToggle::sizeHint() const
{
    const QSizeF row = rowSize();
    const qreal captionHeight = std::ceil(QFontMetricsF(captionFont()).height());
    // Wide enough for the longer of the two captions, so switching state never changes the hint.
    const qreal width = std::max(row.width(), captionWidth()) + 2 * Metrics::defaultPadding;
    return QSize(int(width), int(row.height() + Metrics::defaultSpacing / 2 + captionHeight));
}

QSize SliderToggle::minimumSizeHint() const
{
    // Together with the Fixed size policy this keeps the toggle at exactly its hint.
    return sizeHint();
}

QRectF SliderToggle::rowRect() const
{
    QRectF row(QPointF(0, 0), rowSize());
    // The row is centred across the width at the top; the caption takes everything below it.
    row.moveLeft((width() - row.width()) / 2);
    return row;
}

QRectF SliderToggle::captionRect() const
{
    const QRectF row = rowRect();
    const qreal top = row.bottom() + Metrics::defaultSpacing / 2;
    return QRectF(0, top, width(), height() - top);
}

QRectF SliderToggle::trackRect() const
{
    const QRectF row = rowRect();
    return QRectF(row.right() - trackWidth, row.center().y() - trackHeight / 2.0, trackWidth, trackHeight);
}

bool SliderToggle::hitButton(const QPoint &position) const
{
    // Only the row takes clicks, not the caption; the half pixel tests the centre of the pixel
    // under the pointer.
    return rowRect().contains(QPointF(position) + QPointF(0.5, 0.5));
}

void SliderToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRow(painter, rowRect());
    painter.setFont(captionFont());
    painter.setPen(captionColor());
    painter.drawText(captionRect(), Qt::AlignHCenter | Qt::AlignTop, caption());
}

void SliderToggle::paintRow(QPainter &painter, const QRectF &row)
{
    const QFontMetricsF metrics(font());
    const qreal symbol = std::ceil(metrics.height());
    const QRectF symbolBox(row.left(), row.center().y() - symbol / 2, symbol, symbol);
    Symbol::paint(painter, Symbol::EyeWarning, symbolBox, orange);

    const QRectF label(symbolBox.right() + symbolGap, row.top(),
                       row.width() - symbol - symbolGap - labelToTrack - trackWidth, row.height());
    painter.setFont(font());
    painter.setPen(orange);
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, text());
    paintTrack(painter, trackRect());
}

void SliderToggle::paintTrack(QPainter &painter, const QRectF &track)
{
    const qreal radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isOn() ? orange : palette().color(QPalette::Mid));
    painter.drawRoundedRect(track, radius, radius);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Pushed out by half the 1.5 pen width, with the radius grown to match, so the focus ring
        // surrounds the track rather than covering its edge.
        painter.drawRoundedRect(track.adjusted(-0.75, -0.75, 0.75, 0.75), radius + 0.75, radius + 0.75);
    }

    const qreal knob = track.height() - 2 * knobInset;
    // At the right end while on, the left while off; with a track 20 high the knob is 16 across.
    const qreal x = isOn() ? track.right() - knobInset - knob : track.left() + knobInset;
    const QRectF knobRect(x, track.top() + knobInset, knob, knob);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 60));
    // A faint copy 0.75 lower serves as the knob's shadow; while pressed the knob turns light
    // gray.
    painter.drawEllipse(knobRect.translated(0, 0.75));
    painter.setBrush(isDown() ? QColor(225, 225, 228) : QColor(Qt::white));
    painter.drawEllipse(knobRect);
}

void SliderToggle::changeEvent(QEvent *event)
{
    // Every size comes from font metrics, so a new font must reach the layout.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QAbstractButton::changeEvent(event);
}
