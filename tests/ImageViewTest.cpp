#include "WidgetPixels.h"

#include "monitor/ImageModel.h"
#include "ui/DarkPalette.h"
#include "ui/ImageView.h"
#include "ui/ImageViewGeometry.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <memory>

using namespace WidgetPixels;

namespace {

const QColor screenshotColor(0, 160, 0);
const QColor liveColor(0, 0, 200);

QImage filled(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

} // namespace

class ImageViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void messageBeforeAnySelectionFillsTheSpace();
    void hoverChoosesWhatIsShown_data();
    void hoverChoosesWhatIsShown();
    void letterboxIsNotHovering();
    void leavingEndsHovering();
    void borderTakesTheModelsColour();
    void failedCaptureChangesOnlyTheMessage();
    void smallCaptureIsScaledUpToFit();
    void redrawsWhenTheModelChanges();

private:
    QPoint centre() const { return m_view->rect().center(); }
    QColor centrePixel() { return grab(*m_view).pixelColor(centre()); }
    void hoverAt(const QPoint &position);

    std::shared_ptr<ImageModel> m_model;
    std::unique_ptr<ImageView> m_view;
};

// QTest moves the real X pointer; wait until the server has it there and
// the motion it caused has been handled.
void ImageViewTest::hoverAt(const QPoint &position)
{
    const QPoint global = m_view->mapToGlobal(position);
    QTest::mouseMove(m_view.get(), position);
    QTRY_COMPARE(QCursor::pos(), global);
    QTest::qWait(30);
}

void ImageViewTest::initTestCase()
{
    DarkPalette::apply(*qApp);
}

void ImageViewTest::init()
{
    m_model = std::make_shared<ImageModel>();
    m_view = std::make_unique<ImageView>(m_model);
    // The real pointer stays well away from the view; the tests move a
    // pointer of their own.
    QCursor::setPos(QPoint(10, 10));
    m_view->setGeometry(400, 300, 300, 200);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    QVERIFY(!m_view->isHovered());
}

void ImageViewTest::cleanup()
{
    m_view.reset();
    m_model.reset();
}

void ImageViewTest::messageBeforeAnySelectionFillsTheSpace()
{
    // The bright text stands centred in the whole view, hovered or not.
    for (const QPoint &pointer : {QPoint(-1, -1), QPoint(3, 3)}) {
        if (pointer.x() >= 0)
            hoverAt(pointer);
        QCOMPARE(m_view->isHovered(), pointer.x() >= 0);
        QCOMPARE(m_view->shownFrame(), QRectF(m_view->rect()));
        const QRect text = boundsOf(grab(*m_view), isBright);
        QVERIFY(!text.isNull());
        QVERIFY2(qAbs(text.center().x() - centre().x()) <= 2, qPrintable(QString::number(text.center().x())));
        QVERIFY2(qAbs(text.center().y() - centre().y()) <= 2, qPrintable(QString::number(text.center().y())));
        QVERIFY(text.height() < 24);
    }
}

void ImageViewTest::hoverChoosesWhatIsShown_data()
{
    QTest::addColumn<bool>("hasScreenshot");
    QTest::addColumn<bool>("hasLive");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<QString>("shown");

    QTest::newRow("capture, not hovered") << true << false << false << "screenshot";
    QTest::newRow("first capture, hovered before any live one") << true << false << true << "message";
    QTest::newRow("both, not hovered") << true << true << false << "screenshot";
    QTest::newRow("both, hovered") << true << true << true << "live";
    QTest::newRow("only live, not hovered") << false << true << false << "message";
    QTest::newRow("only live, hovered") << false << true << true << "live";
}

void ImageViewTest::hoverChoosesWhatIsShown()
{
    QFETCH(bool, hasScreenshot);
    QFETCH(bool, hasLive);
    QFETCH(bool, hovered);
    QFETCH(QString, shown);

    // Same aspect as the view, so the image frame is the whole view and any
    // point inside hovers whatever is shown.
    if (hasScreenshot)
        m_model->setScreenshotImgObj(filled(QSize(149, 99), screenshotColor));
    if (hasLive)
        m_model->setLiveImgObj(filled(QSize(149, 99), liveColor));
    if (hovered)
        hoverAt(centre());
    QCOMPARE(m_view->isHovered(), hovered);

    const QImage image = grab(*m_view);
    const QColor middle = image.pixelColor(centre() + QPoint(0, 40));
    if (shown == "screenshot")
        QVERIFY(isNear(middle, screenshotColor));
    else if (shown == "live")
        QVERIFY(isNear(middle, liveColor));
    else
        QVERIFY(!boundsOf(image, isBright).isNull());
    if (shown == "message") {
        QVERIFY(!isNear(middle, screenshotColor));
        QVERIFY(!isNear(middle, liveColor));
    }
}

void ImageViewTest::letterboxIsNotHovering()
{
    // A wide capture leaves bands above and below it.
    m_model->setScreenshotImgObj(filled(QSize(298, 98), screenshotColor));
    m_model->setLiveImgObj(filled(QSize(298, 98), liveColor));
    QCOMPARE(m_view->shownFrame(), QRectF(0, 50, 300, 100));

    hoverAt(QPoint(150, 20));
    QVERIFY(!m_view->isHovered());
    QVERIFY(isNear(centrePixel(), screenshotColor));

    hoverAt(QPoint(150, 60));
    QVERIFY(m_view->isHovered());
    QVERIFY(isNear(centrePixel(), liveColor));

    hoverAt(QPoint(150, 190));
    QVERIFY(!m_view->isHovered());
    QVERIFY(isNear(centrePixel(), screenshotColor));
}

void ImageViewTest::leavingEndsHovering()
{
    m_model->setScreenshotImgObj(filled(QSize(149, 99), screenshotColor));
    m_model->setLiveImgObj(filled(QSize(149, 99), liveColor));
    hoverAt(centre());
    QVERIFY(m_view->isHovered());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m_view.get(), &leave);
    QVERIFY(!m_view->isHovered());
    QVERIFY(isNear(centrePixel(), screenshotColor));
}

void ImageViewTest::borderTakesTheModelsColour()
{
    // Dark images so the half-covered border pixel shows the border colour.
    m_model->setScreenshotImgObj(filled(QSize(149, 99), Qt::black));
    m_model->setLiveImgObj(filled(QSize(149, 99), Qt::black));
    const QPoint topEdge(150, 0);
    const auto isRed = [](QColor c) { return c.red() > 100 && c.green() < 50 && c.blue() < 50; };
    const auto isWhite = [](QColor c) { return c.red() > 100 && c.green() > 100 && c.blue() > 100; };

    QVERIFY(isWhite(grab(*m_view).pixelColor(topEdge)));
    m_model->setScreenshotImgBorderColor(QColor(Qt::red));
    QVERIFY(isRed(grab(*m_view).pixelColor(topEdge)));
    hoverAt(centre());
    QVERIFY(m_view->isHovered());
    QVERIFY(isRed(grab(*m_view).pixelColor(topEdge)));

    m_model->setScreenshotImgBorderColor(QColor(Qt::white));
    QVERIFY(isWhite(grab(*m_view).pixelColor(topEdge)));
    // A model without a colour draws the border white.
    m_model->setScreenshotImgBorderColor(std::nullopt);
    QVERIFY(isWhite(grab(*m_view).pixelColor(topEdge)));
}

void ImageViewTest::failedCaptureChangesOnlyTheMessage()
{
    m_model->setScreenshotImgObj(filled(QSize(149, 99), screenshotColor));
    m_model->setScreenshotMsgText(QStringLiteral("Failed to take screenshot of selected area."));

    const QImage notHovered = grab(*m_view);
    QVERIFY(isNear(notHovered.pixelColor(centre()), screenshotColor));
    QVERIFY(boundsOf(notHovered, isBright, QRect(10, 10, 280, 180)).isNull());

    // Hovered with no live capture: the failure text shows in its place.
    hoverAt(centre());
    QVERIFY(m_view->isHovered());
    QVERIFY(m_view->shownImage().isNull());
    const QRect text = boundsOf(grab(*m_view), isBright);
    QVERIFY(!text.isNull());
    QVERIFY(text.width() > 200);
}

void ImageViewTest::smallCaptureIsScaledUpToFit()
{
    m_model->setScreenshotImgObj(filled(QSize(20, 5), screenshotColor));
    const QRect image = boundsOf(grab(*m_view), [](QColor c) { return isNear(c, screenshotColor, 30); });
    // 298 points wide, a quarter of that high, centred.
    QVERIFY2(qAbs(image.width() - 298) <= 2, qPrintable(QString::number(image.width())));
    QVERIFY2(qAbs(image.height() - 74) <= 2, qPrintable(QString::number(image.height())));
    QVERIFY(qAbs(image.center().y() - centre().y()) <= 1);
}

void ImageViewTest::redrawsWhenTheModelChanges()
{
    // Read back from the screen, not grab(): grab() paints afresh, the
    // screen shows only what the view repainted on its own.
    const auto onScreen = [this] {
        return m_view->screen()->grabWindow(m_view->winId()).toImage().pixelColor(centre());
    };
    m_model->setScreenshotImgObj(filled(QSize(149, 99), screenshotColor));
    QTRY_VERIFY(isNear(onScreen(), screenshotColor));
    m_model->setScreenshotImgObj(filled(QSize(149, 99), liveColor));
    QTRY_VERIFY(isNear(onScreen(), liveColor));
}

QTEST_MAIN(ImageViewTest)
#include "ImageViewTest.moc"
