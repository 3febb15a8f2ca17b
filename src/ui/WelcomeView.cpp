#include "ui/WelcomeView.h"

#include "monitor/ImageModel.h"
#include "platform/Screen.h"
#include "ui/BellButton.h"
#include "ui/BlueButton.h"
#include "ui/ImageView.h"
#include "ui/Metrics.h"
#include "ui/OverlayWindow.h"
#include "ui/PreviewRowLayout.h"

#include <QBoxLayout>
#include <QFrame>
#include <QSpacerItem>

namespace {

// A spacer that takes what room is left, down to its minimum length.
QSpacerItem *flexibleSpacer()
{
    // MinimumExpanding: an Expanding spacer would shrink below its minimum.
    return new QSpacerItem(0, Metrics::spacerMinimumLength, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
}

QFrame *makeDivider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain line takes WindowText, far too loud for a separator.
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Mid));
    line->setPalette(palette);
    return line;
}

} // namespace

WelcomeView::WelcomeView(SliderToggle::ChangeHandler sleepHandler, QWidget *parent)
    : QWidget(parent)
    , m_mainFocusImageModel(std::make_shared<ImageModel>())
    , m_bellButton(new BellButton(m_mainFocusImageModel))
    , m_imageView(new ImageView(m_mainFocusImageModel))
    , m_selectButton(new BlueButton(tr("Select watch bounds")))
    , m_divider(makeDivider())
    , m_sliderToggle(new SliderToggle(Binding<bool>::to(m_isOn), QStringLiteral("Computer will stay awake"),
                                      QStringLiteral("Computer is allowed to sleep"), std::move(sleepHandler)))
{
    connect(m_selectButton, &QAbstractButton::clicked, this, &WelcomeView::selectDisplaySectorAndMakeScreenshot);
    buildLayout();
}

WelcomeView::~WelcomeView() = default;

void WelcomeView::buildLayout()
{
    auto *previewRow = new PreviewRowLayout(m_bellButton, m_imageView);
    previewRow->setContentsMargins(10, 10, 10, 10);

    auto *toggleBox = new QVBoxLayout;
    toggleBox->setContentsMargins(Metrics::defaultPadding, Metrics::defaultPadding, Metrics::defaultPadding,
                                  Metrics::defaultPadding);
    toggleBox->addWidget(m_sliderToggle);

    auto *controlsRow = new QHBoxLayout;
    controlsRow->setSpacing(Metrics::defaultSpacing);
    // The switch brings its own padding and its box's to the trailing edge;
    // the same on the leading edge keeps a long button label off the
    // window's edge at the window's narrowest. Wider, both sides grow alike.
    controlsRow->addSpacerItem(
        new QSpacerItem(2 * Metrics::defaultPadding, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    controlsRow->setStretch(0, 1);
    controlsRow->addWidget(m_selectButton, 0, Qt::AlignVCenter);
    // The row's spacing on both sides of the 20-point spacer, as between
    // any two children of the row.
    controlsRow->addSpacing(20 + Metrics::defaultSpacing);
    controlsRow->addLayout(toggleBox);
    controlsRow->addStretch(1);

    // The stack's spacing stands between every two of its children, spacers
    // included. QBoxLayout leaves it out beside a spacer item, so the column
    // has none of its own and puts it in itself.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacerItem(flexibleSpacer());
    column->addSpacing(Metrics::defaultSpacing);
    column->addLayout(previewRow);
    column->addSpacing(Metrics::defaultSpacing);
    column->addSpacerItem(flexibleSpacer());
    column->addSpacing(Metrics::defaultSpacing);
    column->addWidget(m_divider);
    column->addSpacing(Metrics::defaultSpacing);
    column->addSpacing(10);
    column->addSpacing(Metrics::defaultSpacing);
    column->addLayout(controlsRow);
    column->addSpacing(Metrics::defaultSpacing);
    column->addSpacerItem(new QSpacerItem(0, 1, QSizePolicy::Minimum, QSizePolicy::Maximum));
}

// The window's main action takes the first focus, not the bell that comes
// first in the focus chain: a stray Space must not turn the alerts off.
// Set at the first show, as the view is only then in its window: moving a
// widget into another window takes its focus away.
void WelcomeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!window()->focusWidget())
        m_selectButton->setFocus(Qt::OtherFocusReason);
}

void WelcomeView::selectDisplaySectorAndMakeScreenshot()
{
    const std::optional<Screen> screen = Screen::main();
    const QRectF frame = screen ? screen->frame() : QRectF();
    // Not kept: the overlay closes and frees itself once its selection is made.
    auto *overlay = new OverlayWindow(frame, m_mainFocusImageModel);
    overlay->makeKeyAndOrderFront();
}
