#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSizeF>

class BellButton;
class ImageView;

// The row of the bell and the preview. While the preview shows its message
// it takes all the room beside the bell. While it shows an image it is only
// as large as the fitted image with its padding, and the bell and the image
// stand together in the middle of the row, the bell right beside the image.
class PreviewRowLayout : public QLayout
{
    Q_OBJECT

public:
    // Between the bell and the preview: the bell's own trailing padding and
    // the row's spacing.
    static constexpr int bellTrailingPadding = 1;
    static constexpr int spacing = 8;

    struct Placement
    {
        QRect bell;
        QRect imageView;
    };
    // Where the two go in `row` (the room inside the margins). imageSize is
    // the shown image's size in points, empty while the message is shown.
    static Placement place(const QRect &row, const QSize &bellSize, const QSizeF &imageSize);

    PreviewRowLayout(BellButton *bell, ImageView *imageView);
    ~PreviewRowLayout() override;

    // The row holds the bell and the preview and nothing else.
    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect &rect) override;

private:
    QSize around(const QSize &bell, const QSize &imageView) const;

    QList<QLayoutItem *> m_items;
    ImageView *m_imageView;
};
