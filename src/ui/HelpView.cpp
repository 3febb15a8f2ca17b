/*
 * Builds the help page as one vertical column: a scaled title, a divider, an introduction, a
 * scaled subheading, the numbered steps, thanks, a centred picture and a contact line, ending in a
 * stretch. Every text goes through plainLabel(), so it wraps and is shown as written. Each block
 * carries the same style-derived padding, so the column's edges line up.
 */
#include "ui/HelpView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Heading sizes relative to the body text, as desktop typography scales them.
constexpr qreal largeTitleScale = 26.0 / 13.0;
// On the same basis, a 13-point body gives a 17-point second-level heading.
constexpr qreal title2Scale = 17.0 / 13.0;
// Pixels between one step label and the next.
constexpr int stepSpacing = 10;

// The style's left layout margin, reused as the padding on every side of each block so the page
// keeps the desktop's spacing.
int defaultPadding(const QWidget *widget)
{
    return widget->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, widget);
}

// Plain text keeps the leading spaces that indent the continuation lines;
// rich text would collapse them.
QLabel *plainLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    // Wrapping lets a long step break at the window's width instead of widening the window.
    label->setWordWrap(true);
    return label;
}

QLabel *paddedLabel(const QString &text, int padding)
{
    QLabel *label = plainLabel(text);
    label->setContentsMargins(padding, padding, padding, padding);
    return label;
}

void scaleFont(QLabel *label, qreal scale)
{
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
}

QWidget *stepList(int padding)
{
    // Lines that begin with spaces continue the step above, but as separate labels they are spaced
    // like a new step.
    const QString steps[] = {
        HelpView::tr("1. Move main application window to the screen you wish to monitor. In case you have more than one screen. "),
        HelpView::tr("2. Press button \"Select watch bounds\". "),
        HelpView::tr("3. Press the left mouse button and draw a rectangle across your area of interest. "),
        HelpView::tr("4. Release left mouse button. Once this is done Application will monitor changes that happened in the selected area. "),
        HelpView::tr("      If anything changes on the selected area of interest application will start playing Alert sound and change "),
        HelpView::tr("      image border to RED colour. "),
        HelpView::tr("5. You can stop and resume alerts by pressing the button with the Bell icon on it. "),
        HelpView::tr("6. You can prevent computer from going to sleep mode by pressing \"No Sleep Mode\" toggle. "),
        HelpView::tr("      When it is enabled computer will not go to sleep mode "),
    };
    auto *list = new QWidget;
    auto *layout = new QVBoxLayout(list);
    layout->setSpacing(stepSpacing);
    layout->setContentsMargins(padding, padding, padding, padding);
    // addWidget reparents each label to the list widget, which then owns it.
    for (const QString &step : steps)
        layout->addWidget(plainLabel(step));
    return list;
}

QLabel *picture()
{
    // If the resource cannot be loaded, the pixmap is null and the label below gets a height of
    // zero.
    const QPixmap pixmap(QStringLiteral(":/help-image"));
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("helpImage"));
    label->setPixmap(pixmap);
    // Stretches the pixmap to the fixed size set below instead of showing it at its own size.
    label->setScaledContents(true);
    // Keeps the aspect ratio at the fixed width: a 500×300 picture becomes 250×150. The null check
    // also keeps a zero width out of the division.
    const int height = pixmap.isNull() ? 0 : qRound(qreal(HelpView::imageWidth) * pixmap.height() / pixmap.width());
    label->setFixedSize(HelpView::imageWidth, height);
    return label;
}

QLayout *centredPicture(int padding)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(padding, padding, padding, padding);
    // Equal stretches on both sides keep the fixed-size picture centred whatever the window's
    // width.
    row->addStretch(1);
    row->addWidget(picture());
    row->addStretch(1);
    return row;
}

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

HelpView::HelpView(QWidget *parent)
    : QWidget(parent)
{
    const int padding = defaultPadding(this);
    auto *layout = new QVBoxLayout(this);
    // No outer margins, because each block already brings its own padding.
    layout->setContentsMargins(0, 0, 0, 0);

    QLabel *title = paddedLabel(tr("Tarnwick v1.14 Help"), padding);
    scaleFont(title, largeTitleScale);
    layout->addWidget(title);
    layout->addWidget(divider());
    layout->addWidget(paddedLabel(
        tr("This little application will help you to monitor your screen while you are not looking at it."), padding));
    QLabel *howTo = paddedLabel(tr("Here is how you can use it"), padding);
    scaleFont(howTo, title2Scale);
    layout->addWidget(howTo);
    layout->addWidget(stepList(padding));
    layout->addWidget(paddedLabel(
        tr("Thank you for using Tarnwick. We hope it keeps a good eye on your screen while you are away."), padding));
    layout->addLayout(centredPicture(padding));
    layout->addWidget(paddedLabel(
        tr("If you need further assistance, please contact our support team at support@tarnwick.example."), padding));
    // Takes up any extra height so the blocks stay packed at the top.
    layout->addStretch(1);
}
