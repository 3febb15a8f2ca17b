#include "ui/ImageView.h"

#include "monitor/ImageModel.h"
#include "monitor/ScreenshotMessage.h"
#include "platform/SystemColor.h"
#include "ui/ImageViewGeometry.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

ImageView::ImageView(std::shared_ptr<ImageModel> currentImage, QWidget *parent)
    : QWidget(parent)
    , m_currentImage(std::move(currentImage))
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The model announces a change before it stores the value; the repaint
    // update() schedules runs later and so reads the stored value.
    connect(m_currentImage.get(), &ImageModel::objectWillChange, this, qOverload<>(&QWidget::update));
    // Queued for the same reason: size and state are known once the value
    // is stored.
    connect(m_currentImage.get(), &ImageModel::objectWillChange, this, &ImageView::followModel,
            Qt::QueuedConnection);
    setAccessibleName(tr("Preview of the watched area"));
    describeState();
}

const QImage &ImageView::shownImage() const
{
    return m_isHovered ? m_currentImage->liveImgObj() : m_currentImage->screenshotImgObj();
}

QRectF ImageView::shownFrame() const
{
    return ImageViewGeometry::shownFrame(shownImage(), QRectF(rect()));
}

QSizeF ImageView::shownImageSize() const
{
    const QImage &image = shownImage();
    return image.isNull() ? QSizeF() : ImageViewGeometry::sizeInPoints(image);
}

bool ImageView::isCaptureFailing() const
{
    return m_currentImage->screenshotMsgText() != ScreenshotMessage::placeholder();
}

void ImageView::followModel()
{
    followShownImageSize();
    describeState();
}

// Colour and sound tell sighted and hearing users what the watch found; the
// description tells a screen reader, which reads it out when it changes.
// Qt announces only a description that differs from the one before.
void ImageView::describeState()
{
    QString state;
    if (isCaptureFailing())
        state = tr("Capture failed");
    else if (m_currentImage->screenshotImgObj().isNull())
        state = tr("Not watching");
    else if (m_currentImage->screenshotImgBorderColor() == SystemColor::red())
        state = tr("Changed");
    else
        state = tr("Watching");
    setAccessibleDescription(state);
}

// Only a new size asks the row for room again: the captures of a run all
// have one size, so a tick never relays the window out.
void ImageView::followShownImageSize()
{
    const QSizeF size = shownImageSize();
    if (size == m_laidOutImageSize)
        return;
    m_laidOutImageSize = size;
    updateGeometry();
}

QSize ImageView::sizeHint() const
{
    return QSize(360, 220);
}

QSize ImageView::minimumSizeHint() const
{
    return QSize(120, 80);
}

void ImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage &image = shownImage();
    if (image.isNull())
        paintMessage(painter, QRectF(rect()));
    else
        paintImage(painter, image);
}

void ImageView::paintImage(QPainter &painter, const QImage &image)
{
    const QRectF frame = ImageViewGeometry::alignedToPixels(
        ImageViewGeometry::imageFrame(ImageViewGeometry::sizeInPoints(image), QRectF(rect())),
        painter.deviceTransform());
    const QRectF imageRect = ImageViewGeometry::imageRect(frame);
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(qRound(imageRect.width() * ratio), qRound(imageRect.height() * ratio));

    QPainterPath rounded;
    rounded.addRoundedRect(frame, ImageViewGeometry::cornerRadius, ImageViewGeometry::cornerRadius);
    if (!pixels.isEmpty()) {
        // A texture brush on a path gives the rounded clip antialiased edges,
        // which a clip path on the raster engine does not.
        QBrush texture(scaledPixmap(image, pixels));
        texture.setTransform(QTransform::fromTranslate(imageRect.left(), imageRect.top()).scale(1 / ratio, 1 / ratio));
        QPainterPath inside;
        inside.addRect(imageRect);
        painter.fillPath(rounded.intersected(inside), texture);
    }
    if (isCaptureFailing()) {
        // The image is old news: dim it so the failure reads over any capture.
        painter.fillPath(rounded, QColor(0, 0, 0, 170));
        paintMessage(painter, frame.adjusted(8, 8, -8, -8));
    }
    paintBorder(painter, frame);
}

// A white border says "nothing changed", which a failing capture cannot
// know, so it goes while captures fail; a red one says a change was seen
// before, which stays true.
void ImageView::paintBorder(QPainter &painter, const QRectF &frame)
{
    const QColor border = m_currentImage->screenshotImgBorderColor().value_or(SystemColor::white());
    if (isCaptureFailing() && border != SystemColor::red())
        return;
    painter.setPen(QPen(border, ImageViewGeometry::borderWidth));
    painter.setBrush(Qt::NoBrush);
    const qreal radius = ImageViewGeometry::cornerRadius - ImageViewGeometry::borderWidth / 2;
    painter.drawRoundedRect(ImageViewGeometry::borderLine(frame), radius, radius);
}

void ImageView::paintMessage(QPainter &painter, const QRectF &area)
{
    QFont messageFont = font();
    messageFont.setPixelSize(14);
    messageFont.setWeight(QFont::Normal);
    painter.setFont(messageFont);
    painter.setPen(Qt::white);
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, m_currentImage->screenshotMsgText());
}

const QPixmap &ImageView::scaledPixmap(const QImage &image, const QSize &pixels)
{
    if (m_scaled.isNull() || m_scaledKey != image.cacheKey() || m_scaled.size() != pixels) {
        QImage scaled = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The brush transform already maps device pixels to points.
        scaled.setDevicePixelRatio(1);
        m_scaled = QPixmap::fromImage(std::move(scaled));
        m_scaledKey = image.cacheKey();
    }
    return m_scaled;
}

void ImageView::enterEvent(QEnterEvent *event)
{
    followPointer(event->position());
}

void ImageView::mouseMoveEvent(QMouseEvent *event)
{
    followPointer(event->position());
    QWidget::mouseMoveEvent(event);
}

void ImageView::leaveEvent(QEvent *)
{
    setHovered(false);
}

void ImageView::followPointer(const QPointF &position)
{
    setHovered(shownFrame().contains(position));
}

void ImageView::setHovered(bool hovered)
{
    if (hovered == m_isHovered)
        return;
    m_isHovered = hovered;
    followShownImageSize();
    update();
}
