/*
 * Lays out exactly two items, the bell and the preview. place() maps the row, the bell's size and
 * the shown image's size to two rectangles, and setGeometry feeds it the live values. The size
 * hints stack the bell, the gap and the preview lowered by the top padding. The layout owns the
 * two QWidgetItems it makes and turns away any other.
 */
#include "ui/PreviewRowLayout.h"

#include "ui/BellButton.h"
#include "ui/ImageView.h"
#include "ui/ImageViewGeometry.h"
#include "ui/Metrics.h"

#include <QWidgetItem>

#include <algorithm>

namespace {

// The preview stands this far lower than the top of the row.
constexpr int imageTopPadding = Metrics::defaultPadding;
// The preview's left edge lies the bell's width plus this, 1 + 8 = 9 points, right of the bell's
// left edge.
constexpr int bellLead = PreviewRowLayout::bellTrailingPadding + PreviewRowLayout::spacing;

} // namespace

PreviewRowLayout::Placement PreviewRowLayout::place(const QRect &row, const QSize &bellSize, const QSizeF &imageSize)
{
    const int lead = bellSize.width() + bellLead;
    QRect imageView(row.left() + lead, row.top() + imageTopPadding, std::max(0, row.width() - lead),
                    std::max(0, row.height() - imageTopPadding));
    // Without an image the bell stays at the row's left and the preview keeps all the room beside
    // it.
    int pairLeft = row.left();
    // With a 500x300 row, a 30x30 bell and a 100x100 image: lead 39, room 459x282, fitted 282x282,
    // frame 284x284, pairLeft (500-39-284)/2 = 88, preview at (127,16), bell at (88,135).
    if (!imageSize.isEmpty()) {
        const QSizeF frame = ImageViewGeometry::imageFrame(imageSize, QRectF(imageView)).size();
        imageView.setSize(QSize(qRound(frame.width()), qRound(frame.height())));
        pairLeft = row.left() + (row.width() - lead - imageView.width()) / 2;
        const int columnHeight = imageTopPadding + imageView.height();
        imageView.moveTopLeft(QPoint(pairLeft + lead, row.top() + (row.height() - columnHeight) / 2 + imageTopPadding));
    }
    const QRect bell(QPoint(pairLeft, row.top() + (row.height() - bellSize.height()) / 2), bellSize);
    return {bell, imageView};
}

PreviewRowLayout::PreviewRowLayout(BellButton *bell, ImageView *imageView)
    : m_imageView(imageView)
{
    addChildWidget(bell);
    addChildWidget(imageView);
    // Made here and freed in the destructor; an item taken out with takeAt leaves the list and is
    // then the caller's to free.
    m_items = {new QWidgetItem(bell), new QWidgetItem(imageView)};
}

PreviewRowLayout::~PreviewRowLayout()
{
    qDeleteAll(m_items);
}

// Anything added, as addWidget would, is warned about and deleted, so the list stays the bell
// followed by the preview.
void PreviewRowLayout::addItem(QLayoutItem *item)
{
    qWarning("PreviewRowLayout holds only the bell and the preview");
    delete item;
}

int PreviewRowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *PreviewRowLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem *PreviewRowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    // Forgetting the preview stops setGeometry from placing a widget this layout no longer holds.
    if (item->widget() == m_imageView)
        m_imageView = nullptr;
    invalidate();
    return item;
}

QSize PreviewRowLayout::around(const QSize &bell, const QSize &imageView) const
{
    const QMargins margins = contentsMargins();
    // Width adds the bell, the gap and the preview; height is the taller of the bell and the
    // preview with its top padding, margins added to both.
    return QSize(bell.width() + bellLead + imageView.width() + margins.left() + margins.right(),
                 std::max(bell.height(), imageTopPadding + imageView.height()) + margins.top() + margins.bottom());
}

QSize PreviewRowLayout::sizeHint() const
{
    // Once an item has been taken out the layout gives an invalid QSize.
    if (m_items.size() != 2)
        return QSize();
    return around(m_items.at(0)->sizeHint(), m_items.at(1)->sizeHint());
}

QSize PreviewRowLayout::minimumSize() const
{
    if (m_items.size() != 2)
        return QSize();
    return around(m_items.at(0)->minimumSize(), m_items.at(1)->minimumSize());
}

Qt::Orientations PreviewRowLayout::expandingDirections() const
{
    return Qt::Horizontal | Qt::Vertical;
}

void PreviewRowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    if (m_items.size() != 2 || !m_imageView)
        return;
    // The bell gets its hint size and the preview a size from the image it shows now, which is why
    // ImageView calls updateGeometry whenever that size changes.
    const Placement placement =
        place(contentsRect(), m_items.at(0)->sizeHint(), m_imageView->shownImageSize());
    m_items.at(0)->setGeometry(placement.bell);
    m_items.at(1)->setGeometry(placement.imageView);
}
