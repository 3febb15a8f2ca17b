#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <memory>

class ImageModel;

// The preview of the watched area: the latest capture inside a thin rounded
// border whose colour tells whether a change was seen, the newest capture of
// the repeating timer while the pointer is over it, and the model's message
// wherever the image it would show is absent. While captures fail it says
// so over the image. It only reads the model.
class ImageView : public QWidget
{
    Q_OBJECT

public:
    explicit ImageView(std::shared_ptr<ImageModel> currentImage, QWidget *parent = nullptr);

    const std::shared_ptr<ImageModel> &currentImage() const { return m_currentImage; }
    bool isHovered() const { return m_isHovered; }

    // The image shown now (liveImgObj while hovered, else screenshotImgObj);
    // a null image means the message is shown in its place.
    const QImage &shownImage() const;
    // What the pointer hovers over: the framed image, or all of the view.
    QRectF shownFrame() const;
    // The size in points of the image shown now; empty while the message is
    // shown. The row around the view sizes the view by it.
    QSizeF shownImageSize() const;
    // The last capture failed: the model holds the failure text. The image
    // shown is then the last one that worked, no news of the watched area.
    bool isCaptureFailing() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void followPointer(const QPointF &position);
    void setHovered(bool hovered);
    void followShownImageSize();
    void followModel();
    void describeState();
    void paintImage(QPainter &painter, const QImage &image);
    void paintBorder(QPainter &painter, const QRectF &frame);
    void paintMessage(QPainter &painter, const QRectF &area);
    const QPixmap &scaledPixmap(const QImage &image, const QSize &pixels);

    std::shared_ptr<ImageModel> m_currentImage;
    bool m_isHovered = false;
    QSizeF m_laidOutImageSize;

    qint64 m_scaledKey = 0;
    QPixmap m_scaled;
};
