/*
 * Tests WelcomeView, which init builds with a handler that records each value passed to it. init
 * then shows the view and waits for it. Pressing the select button opens OverlayWindows, which are
 * separate top-level windows, so cleanup deletes every one before the view. Tests check that these
 * overlays stack and share the view's one ImageModel. Other tests feed images into that model to
 * check the preview row: the bell beside the fitted image, or the message taking the whole row
 * when the model is empty or the preview is hovered. Further tests cover the column's spacing, the
 * bottom row's margins at the minimum size, and which widget gets the first focus.
 */
#include "monitor/ImageModel.h"
#include "ui/BellButton.h"
#include "ui/BlueButton.h"
#include "ui/DarkPalette.h"
#include "ui/ImageView.h"
#include "ui/Metrics.h"
#include "ui/OverlayView.h"
#include "ui/OverlayWindow.h"
#include "ui/PreviewRowLayout.h"
#include "ui/WelcomeView.h"

#include <QApplication>
#include <QLayout>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// Any non-null image gives the preview something to fit. Its size sets the aspect ratio the tests
// check.
QImage filled(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0, 160, 0));
    return image;
}

// Overlays are found among all top-level widgets, so every one a press opened is seen. The tests
// do not rely on the list's order.
QList<OverlayWindow *> overlays()
{
    QList<OverlayWindow *> found;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *overlay = qobject_cast<OverlayWindow *>(widget))
            found.append(overlay);
    return found;
}

} // namespace

class WelcomeViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void twoPressesLeaveTwoOverlaysTheSecondInFront();
    void everyHolderSharesTheOneModel();
    void switchStartsOffAndReportsEachChange();
    void bellStandsBesideTheImage_data();
    void bellStandsBesideTheImage();
    void hoveredMessageTakesTheWholeRowAgain();
    void bottomRowKeepsItsMarginsAtTheNarrowest();
    void stackSpacesEveryTwoChildren_data();
    void stackSpacesEveryTwoChildren();
    void mainActionTakesTheFirstFocus();

private:
    // Where the circle of the bell and the frame of the image are, in the
    // view's coordinates.
    QRectF bellCircle() const;
    QRectF imageFrame() const;

    void pressSelect() { QTest::mouseClick(m_view->selectButton(), Qt::LeftButton); }

    // Each value the view passed to its handler, in order.
    std::vector<bool> m_sleepCalls;
    std::unique_ptr<WelcomeView> m_view;
};

void WelcomeViewTest::initTestCase()
{
    DarkPalette::apply(*qApp);
}

void WelcomeViewTest::init()
{
    m_view = std::make_unique<WelcomeView>([this](bool enable) { m_sleepCalls.push_back(enable); });
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void WelcomeViewTest::cleanup()
{
    // Overlays are not children of the view, so they are deleted here, or the next test would
    // count them.
    qDeleteAll(overlays());
    m_view.reset();
    m_sleepCalls.clear();
}

void WelcomeViewTest::twoPressesLeaveTwoOverlaysTheSecondInFront()
{
    QVERIFY(overlays().isEmpty());
    pressSelect();
    QCOMPARE(overlays().size(), 1);
    OverlayWindow *first = overlays().first();
    QVERIFY(QTest::qWaitForWindowExposed(first));

    pressSelect();
    QCOMPARE(overlays().size(), 2);
    // Picks whichever of the two is not the first, because the list order need not be opening
    // order.
    OverlayWindow *second = overlays().first() == first ? overlays().last() : overlays().first();
    QVERIFY(QTest::qWaitForWindowExposed(second));
    QVERIFY(first->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), second);
    // Stacking as the X server has it: the second covers the first.
    const QPoint middle = second->geometry().center();
    // Retried because stacking reaches the display server asynchronously. The topmost window at
    // the second's centre must be the second.
    QTRY_VERIFY(QApplication::widgetAt(middle) && QApplication::widgetAt(middle)->window() == second);
}

void WelcomeViewTest::everyHolderSharesTheOneModel()
{
    // Every holder compares equal to this one pointer, so they all share a single model instance.
    const std::shared_ptr<ImageModel> &model = m_view->mainFocusImageModel();
    QVERIFY(model);
    QCOMPARE(m_view->bellButton()->imageModel(), model);
    QCOMPARE(m_view->imageView()->currentImage(), model);
    pressSelect();
    pressSelect();
    const QList<OverlayWindow *> opened = overlays();
    QCOMPARE(opened.size(), 2);
    for (OverlayWindow *overlay : opened)
        QCOMPARE(overlay->overlayView()->imageModel(), model);
    // Opening overlays must not replace the view's model.
    QCOMPARE(m_view->mainFocusImageModel(), model);
}

void WelcomeViewTest::switchStartsOffAndReportsEachChange()
{
    SliderToggle *toggle = m_view->sliderToggle();
    QVERIFY(!toggle->isOn());
    QVERIFY(m_sleepCalls.empty());
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->trackRect().center().toPoint());
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->trackRect().center().toPoint());
    // Two clicks on the track turn the switch on and then off, so the handler receives true then
    // false.
    QCOMPARE(m_sleepCalls, (std::vector<bool>{true, false}));
    QVERIFY(!toggle->isOn());
}

QRectF WelcomeViewTest::bellCircle() const
{
    // circleRect is in the bell's own coordinates. Translating by the bell's position gives view
    // coordinates.
    return m_view->bellButton()->circleRect().translated(m_view->bellButton()->pos());
}

QRectF WelcomeViewTest::imageFrame() const
{
    return m_view->imageView()->shownFrame().translated(m_view->imageView()->pos());
}

void WelcomeViewTest::bellStandsBesideTheImage_data()
{
    QTest::addColumn<QSize>("viewSize");
    QTest::addColumn<QSize>("imageSize");

    QTest::newRow("wide window, the image fills the height") << QSize(900, 400) << QSize(300, 200);
    QTest::newRow("tall window, the image fills the width") << QSize(420, 600) << QSize(400, 100);
    QTest::newRow("small capture, scaled up") << QSize(700, 400) << QSize(30, 30);
}

void WelcomeViewTest::bellStandsBesideTheImage()
{
    QFETCH(QSize, viewSize);
    QFETCH(QSize, imageSize);
    m_view->resize(viewSize);
    m_view->mainFocusImageModel()->setScreenshotImgObj(filled(imageSize));

    // The row lays itself out again once the model has stored the image.
    // The preview is then the fitted image and nothing more: no band beside
    // it that would count as hovering.
    ImageView *preview = m_view->imageView();
    // True once the shown frame matches the preview's size within 1 point, so the preview is the
    // fitted image with no extra band.
    const auto fitted = [preview] {
        const QRectF frame = preview->shownFrame();
        return qAbs(frame.width() - preview->width()) <= 1 && qAbs(frame.height() - preview->height()) <= 1;
    };
    QTRY_VERIFY(fitted());
    const QRectF frame = preview->shownFrame();
    // The frame minus 2 points in each dimension must match the image's aspect within 2%. For
    // example, 300x200 gives 1.5, and a frame of 452x302 gives 450/300 = 1.5.
    const qreal aspect = (frame.width() - 2) / (frame.height() - 2);
    QVERIFY2(qAbs(aspect / (qreal(imageSize.width()) / imageSize.height()) - 1) < 0.02,
             qPrintable(QString::number(aspect)));

    // The horizontal gap from the bell circle's right edge to the image's left edge.
    const qreal gap = imageFrame().left() - bellCircle().right();
    // The bell's padding and the row's spacing, give or take the half point
    // the fitted frame moves when the preview is sized to whole points.
    QVERIFY2(gap >= 0 && gap <= PreviewRowLayout::bellTrailingPadding + Metrics::defaultSpacing + 0.5,
             qPrintable(QString::number(gap)));
    // The bell and the image together are centred in the view within 1 point.
    const qreal pairCentre = (bellCircle().left() + imageFrame().right()) / 2;
    QVERIFY2(qAbs(pairCentre - m_view->width() / 2.0) <= 1, qPrintable(QString::number(pairCentre)));

    // Back to the message: it takes all the room beside the bell, and the
    // bell goes back to the leading edge.
    m_view->mainFocusImageModel()->setScreenshotImgObj(QImage());
    // With an empty image the message comes back. QRect::right() is left + width - 1, so a right
    // edge of width - 11 leaves a 10-point margin, matching the bell's x of 10.
    QTRY_COMPARE(m_view->imageView()->geometry().right(), m_view->width() - 11);
    QCOMPARE(m_view->bellButton()->x(), 10);
}

void WelcomeViewTest::hoveredMessageTakesTheWholeRowAgain()
{
    m_view->resize(900, 400);
    m_view->mainFocusImageModel()->setScreenshotImgObj(filled(QSize(300, 200)));
    // A bell x beyond 100 means the bell has moved beside the centred image.
    QTRY_VERIFY(m_view->bellButton()->x() > 100);

    // No live capture yet: hovering shows the message in the whole row.
    const QPoint middle = imageFrame().center().toPoint();
    // Hovering the image's centre must bring back the whole-row layout.
    QTest::mouseMove(m_view.get(), middle);
    QTRY_VERIFY(m_view->imageView()->isHovered());
    QTRY_COMPARE(m_view->bellButton()->x(), 10);
    QCOMPARE(m_view->imageView()->geometry().right(), m_view->width() - 11);

    // A point near the bottom edge lies off the preview, so hovering ends and the bell moves back.
    QTest::mouseMove(m_view.get(), QPoint(m_view->width() / 2, m_view->height() - 5));
    QTRY_VERIFY(!m_view->imageView()->isHovered());
    QTRY_VERIFY(m_view->bellButton()->x() > 100);
}

void WelcomeViewTest::bottomRowKeepsItsMarginsAtTheNarrowest()
{
    // The resize is clamped to the minimum size, the narrowest the view can be.
    m_view->resize(1, 1);
    QTRY_COMPARE(m_view->size(), m_view->minimumSize());
    const QRect button = m_view->selectButton()->geometry();
    const QRect toggle = m_view->sliderToggle()->geometry();
    QVERIFY2(button.left() >= Metrics::defaultPadding, qPrintable(QString::number(button.left())));
    QVERIFY2(toggle.right() <= m_view->width() - Metrics::defaultPadding, qPrintable(QString::number(toggle.right())));
    // The button must end before the switch starts, so the two never overlap.
    QVERIFY(button.right() < toggle.left());
    QVERIFY(m_view->rect().contains(button) && m_view->rect().contains(toggle));
}

void WelcomeViewTest::stackSpacesEveryTwoChildren_data()
{
    QTest::addColumn<QSize>("viewSize");
    QTest::newRow("narrowest and lowest") << QSize(1, 1);
    QTest::newRow("roomy") << QSize(700, 600);
}

// The column: spacer, preview row, spacer, divider, 10-point spacer, bottom
// row, spacer of at most 1 point, with the default spacing of 8 between
// every two of them, spacers included.
void WelcomeViewTest::stackSpacesEveryTwoChildren()
{
    QFETCH(QSize, viewSize);
    m_view->resize(viewSize);
    // Waits until the layout has been applied to the whole view, so the item geometries are final.
    QTRY_VERIFY(m_view->width() >= m_view->minimumWidth() && m_view->layout()->geometry() == m_view->rect());
    QLayout *column = m_view->layout();
    QCOMPARE(column->count() > 0, true);
    QRect previewRow;
    QRect bottomRow;
    for (int i = 0; i < column->count(); ++i) {
        QLayoutItem *item = column->itemAt(i);
        // The preview row and the bottom row are the nested layouts that hold the image view and
        // the select button.
        if (item->layout() && item->layout()->indexOf(m_view->imageView()) >= 0)
            previewRow = item->geometry();
        if (item->layout() && item->layout()->indexOf(m_view->selectButton()) >= 0)
            bottomRow = item->geometry();
    }
    QVERIFY(!previewRow.isNull() && !bottomRow.isNull());
    const QRect divider = m_view->divider()->geometry();
    const int spacing = Metrics::defaultSpacing;
    const int spacer = Metrics::spacerMinimumLength;
    const int top = previewRow.top();
    // bottom() is inclusive, hence the extra 1 subtracted to get the space between the preview row
    // and the divider.
    const int aboveDivider = divider.top() - previewRow.bottom() - 1;
    // The two flexible spacers share what is left over alike.
    QVERIFY2(top >= spacer + spacing, qPrintable(QString::number(top)));
    // At the minimum size, top is spacer + spacing and aboveDivider is spacing + spacer + spacing,
    // so both sides reduce to one spacer. With extra room, the two flexible spacers must still
    // grow alike within 1 point.
    QVERIFY2(qAbs((aboveDivider - 2 * spacing) - (top - spacing)) <= 1, qPrintable(QString::number(aboveDivider)));
    if (viewSize == QSize(1, 1)) {
        QCOMPARE(top, spacer + spacing);
        QCOMPARE(aboveDivider, spacing + spacer + spacing);
    }
    // Between the divider and the bottom row: spacing, the 10-point spacer, then spacing again.
    QCOMPARE(bottomRow.top() - divider.bottom() - 1, spacing + 10 + spacing);
    const int below = m_view->height() - bottomRow.bottom() - 1;
    // The final spacer takes at most 1 point, so the space below is spacing or spacing + 1.
    QVERIFY2(below >= spacing && below <= spacing + 1, qPrintable(QString::number(below)));

    // In the bottom row: the button, 8, the 20-point spacer, 8, then the
    // switch inside its padding.
    const QRect button = m_view->selectButton()->geometry();
    const QRect toggle = m_view->sliderToggle()->geometry();
    // With a spacing of 8 this is 8 + 20 + 8 = 36, counted from the button's end to the toggle's
    // left edge minus its padding.
    QCOMPARE(toggle.left() - Metrics::defaultPadding - button.right() - 1, spacing + 20 + spacing);
}

void WelcomeViewTest::mainActionTakesTheFirstFocus()
{
    m_view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    // When the window becomes active, focus must land on the select button.
    QCOMPARE(QApplication::focusWidget(), m_view->selectButton());
    // A stray Space presses the main action, not the bell.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // The Space press goes through the select button: the model's flag is set and one overlay
    // opens.
    QVERIFY(m_view->mainFocusImageModel()->isPressedBellButton());
    QTRY_COMPARE(overlays().size(), 1);
}

QTEST_MAIN(WelcomeViewTest)
#include "WelcomeViewTest.moc"
