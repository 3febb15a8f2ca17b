/*
 * Drives a real, shown ImageView over a shared ImageModel and reads back its pixels to check what
 * it draws. The cases are the captured screenshot, the live image while the pointer is over the
 * image, a centred message when there is nothing to show, and a border in the model's colour. Each
 * test fills the model through its setters, moves the real pointer with hoverAt, then grabs the
 * view and looks for colours or bright text with the WidgetPixels helpers. init gives every test a
 * fresh model and a 300x200 view well away from the pointer, and cleanup drops both.
 */
#include "WidgetPixels.h"

#include "monitor/ImageModel.h"
#include "monitor/ScreenshotMessage.h"
#include "platform/SystemColor.h"
#include "ui/DarkPalette.h"
#include "ui/ImageView.h"
#include "ui/ImageViewGeometry.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTranslator>

#include <cmath>
#include <memory>

using namespace WidgetPixels;

namespace {

// Two colours far apart, so isNear tells the screenshot from the live image at any sampled pixel.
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
    void borderIsDrawnWholeInTheModelsColour_data();
    void borderIsDrawnWholeInTheModelsColour();
    void failingCapturesShowTheFailureOverTheImage_data();
    void failingCapturesShowTheFailureOverTheImage();
    void descriptionTellsWhatTheWatchFound_data();
    void descriptionTellsWhatTheWatchFound();
    void nameAndDescriptionAreTranslated();
    void smallCaptureIsScaledUpToFit();
    void redrawsWhenTheModelChanges();

private:
    // In view coordinates; for the 300x200 view QRect::center gives (149, 99).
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
    // Kept to compare with QCursor::pos, which reports global coordinates.
    const QPoint global = m_view->mapToGlobal(position);
    QTest::mouseMove(m_view.get(), position);
    QTRY_COMPARE(QCursor::pos(), global);
    QTest::qWait(30);
}

void ImageViewTest::initTestCase()
{
    // Applied once for the whole run, before any view exists.
    DarkPalette::apply(*qApp);
}

void ImageViewTest::init()
{
    m_model = std::make_shared<ImageModel>();
    m_view = std::make_unique<ImageView>(m_model);
    // The real pointer stays well away from the view; the tests move a
    // pointer of their own.
    QCursor::setPos(QPoint(10, 10));
    // 300x200 at (400, 300) keeps the view far from the pointer parked at (10, 10), so no test
    // starts hovered.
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
        // (-1, -1) leaves the pointer where init parked it, outside the view.
        if (pointer.x() >= 0)
            hoverAt(pointer);
        QCOMPARE(m_view->isHovered(), pointer.x() >= 0);
        // With no image there is nothing to letterbox, so the message gets the whole rect.
        QCOMPARE(m_view->shownFrame(), QRectF(m_view->rect()));
        const QRect text = boundsOf(grab(*m_view), isBright);
        QVERIFY(!text.isNull());
        QVERIFY2(qAbs(text.center().x() - centre().x()) <= 2, qPrintable(QString::number(text.center().x())));
        QVERIFY2(qAbs(text.center().y() - centre().y()) <= 2, qPrintable(QString::number(text.center().y())));
        QVERIFY(text.height() < 24);
    }
}

// The rows encode the rule: unhovered shows the screenshot if there is one, hovered shows the live
// image if there is one, and otherwise the message, even when a screenshot exists.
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
    // 40 below (149, 99) is clear of the centred message, which stays under 24 pixels high, so a
    // message row reads background here.
    const QColor middle = image.pixelColor(centre() + QPoint(0, 40));
    if (shown == "screenshot")
        QVERIFY(isNear(middle, screenshotColor));
    else if (shown == "live")
        QVERIFY(isNear(middle, liveColor));
    else
        QVERIFY(!boundsOf(image, isBright).isNull());
    // The message case also proves neither image leaks into the sampled pixel.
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
    // 298x98 in the 298x198 inner space needs no scaling; it sits at y = 1 + 50 = 51, so the frame
    // is (0, 50, 300, 100).
    QCOMPARE(m_view->shownFrame(), QRectF(0, 50, 300, 100));

    // y 20 lies in the upper band, y 60 inside the frame and y 190 in the lower band; the centre
    // pixel shows live only while the pointer is inside.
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

    // A Leave sent straight to the view, with the pointer still over the image, must end hovering
    // on its own.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m_view.get(), &leave);
    QVERIFY(!m_view->isHovered());
    QVERIFY(isNear(centrePixel(), screenshotColor));
}

void ImageViewTest::borderTakesTheModelsColour()
{
    // Black images keep the image colour apart from the white and red borders sampled at the top
    // edge.
    m_model->setScreenshotImgObj(filled(QSize(149, 99), Qt::black));
    m_model->setLiveImgObj(filled(QSize(149, 99), Qt::black));
    // The frame is the whole view here, so row 0 is the border.
    const QPoint topEdge(150, 0);

    // Before any colour is set the border is already white.
    QCOMPARE(grab(*m_view).pixelColor(topEdge), SystemColor::white());
    m_model->setScreenshotImgBorderColor(SystemColor::red());
    QCOMPARE(grab(*m_view).pixelColor(topEdge), SystemColor::red());
    // Hovering swaps in the live image but leaves the border in the model's colour.
    hoverAt(centre());
    QVERIFY(m_view->isHovered());
    QCOMPARE(grab(*m_view).pixelColor(topEdge), SystemColor::red());

    m_model->setScreenshotImgBorderColor(SystemColor::white());
    QCOMPARE(grab(*m_view).pixelColor(topEdge), SystemColor::white());
    // A model without a colour draws the border white.
    m_model->setScreenshotImgBorderColor(std::nullopt);
    QCOMPARE(grab(*m_view).pixelColor(topEdge), SystemColor::white());
}

void ImageViewTest::borderIsDrawnWholeInTheModelsColour_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("viewSize");
    QTest::addColumn<QColor>("border");

    // The row sizes the view to the frame: the line runs along its edges.
    QTest::newRow("white, the view is the frame") << QPoint(0, 0) << QSize(300, 200) << SystemColor::white();
    QTest::newRow("red, the view is the frame") << QPoint(0, 0) << QSize(300, 200) << SystemColor::red();
    // Half a point of letterbox: the frame starts between two pixels.
    QTest::newRow("white, frame half a point in") << QPoint(0, 0) << QSize(300, 201) << SystemColor::white();
    // At an odd place in the window a point starts mid-pixel at 1.5.
    QTest::newRow("red, at an odd place") << QPoint(11, 7) << QSize(301, 201) << SystemColor::red();
}

// A 1-point line covers floor(ratio) whole device pixels on each side
// (1 at 1 and 1.5, 2 at 2): every one of them must be the model's colour
// exactly, not a blend with what lies outside the view.
void ImageViewTest::borderIsDrawnWholeInTheModelsColour()
{
    QFETCH(QPoint, position);
    QFETCH(QSize, viewSize);
    QFETCH(QColor, border);

    // A view of its own inside a window, where a point need not start on
    // a pixel.
    QWidget host;
    // Away from the pointer, which would show the (absent) live capture.
    host.setGeometry(QRect(QPoint(400, 300), viewSize + QSize(2 * position.x() + 20, 2 * position.y() + 20)));
    auto *view = new ImageView(m_model, &host);
    view->setGeometry(QRect(position + QPoint(10, 10), viewSize));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    m_model->setScreenshotImgObj(filled(QSize(149, 99), Qt::black));
    m_model->setScreenshotImgBorderColor(border);

    const QImage image = grab(host);
    const qreal ratio = host.devicePixelRatioF();
    const int whole = int(std::floor(ratio));
    // The frame moved into host coordinates, to match the grab of the whole host.
    const QRectF frame = view->shownFrame().translated(view->pos());
    // (1, 1) lies in the host's margin, outside the view, so it is the colour around the frame.
    const QColor background = image.pixelColor(1, 1);
    struct Ray { QPointF start; QPoint step; };
    // One ray per edge, each starting 3 points outside the middle of that edge and stepping inward
    // one device pixel at a time.
    const Ray rays[] = {
        {QPointF(frame.center().x(), frame.top() - 3), QPoint(0, 1)},
        {QPointF(frame.center().x(), frame.bottom() + 3), QPoint(0, -1)},
        {QPointF(frame.left() - 3, frame.center().y()), QPoint(1, 0)},
        {QPointF(frame.right() + 3, frame.center().y()), QPoint(-1, 0)},
    };
    for (const Ray &ray : rays) {
        QPoint pixel = (ray.start * ratio).toPoint();
        // The start must be outside the drawing, else the walk below would skip the border.
        QCOMPARE(image.pixelColor(pixel), background);
        // Walks to the first pixel that differs from the background, which must be the outer pixel
        // of the line; the contains check stops the walk at the image edge.
        while (image.rect().contains(pixel) && image.pixelColor(pixel) == background)
            pixel += ray.step;
        // At ratio 2, whole is 2: the first two pixels past the background must both be exactly
        // the border colour.
        for (int i = 0; i < whole; ++i, pixel += ray.step)
            QVERIFY2(image.pixelColor(pixel) == border,
                     qPrintable(QStringLiteral("%1 at %2,%3 (ratio %4)")
                                    .arg(image.pixelColor(pixel).name())
                                    .arg(pixel.x())
                                    .arg(pixel.y())
                                    .arg(ratio)));
    }
}

void ImageViewTest::failingCapturesShowTheFailureOverTheImage_data()
{
    // frameStays says whether the border keeps its colour once captures fail.
    QTest::addColumn<QColor>("border");
    QTest::addColumn<bool>("frameStays");

    // White would say "unchanged", which a failing capture cannot know.
    QTest::newRow("no change seen") << SystemColor::white() << false;
    // A change seen before the captures failed is still true.
    QTest::newRow("change seen") << SystemColor::red() << true;
}

void ImageViewTest::failingCapturesShowTheFailureOverTheImage()
{
    QFETCH(QColor, border);
    QFETCH(bool, frameStays);
    const QPoint topEdge(150, 0);
    // Inset 10 pixels so the bright border does not count as text.
    const QRect inside(10, 10, 280, 180);
    m_model->setScreenshotImgObj(filled(QSize(149, 99), screenshotColor));
    m_model->setScreenshotImgBorderColor(border);
    // A working capture shows no text over the image.
    QVERIFY(boundsOf(grab(*m_view), isBright, inside).isNull());

    m_model->setScreenshotMsgText(ScreenshotMessage::captureFailed());
    QVERIFY(m_view->isCaptureFailing());
    const QImage failing = grab(*m_view);
    const QRect text = boundsOf(failing, isBright, inside);
    QVERIFY(!text.isNull());
    // The failure text spans more than 150 of the 280 pixels searched.
    QVERIFY2(text.width() > 150, qPrintable(QString::number(text.width())));
    // A red border stays, while a white one gives way to another colour; in neither case is white
    // left.
    QCOMPARE(failing.pixelColor(topEdge) == border, frameStays);
    QVERIFY(failing.pixelColor(topEdge) != SystemColor::white());

    // Hovered with no live capture: the failure text in the image's place.
    hoverAt(centre());
    QVERIFY(m_view->isHovered());
    // With no live image the hovered view shows no image at all, and the failure text spreads
    // wider than 200 pixels.
    QVERIFY(m_view->shownImage().isNull());
    QVERIFY(boundsOf(grab(*m_view), isBright).width() > 200);
    // A point outside the view ends hovering before the next step.
    hoverAt(QPoint(-50, -50));

    // A capture that works again puts the placeholder back: the normal look.
    m_model->setScreenshotMsgText(ScreenshotMessage::placeholder());
    QVERIFY(!m_view->isCaptureFailing());
    const QImage working = grab(*m_view);
    // Back to the normal look: no text, the screenshot at the centre and the border in the model's
    // colour again.
    QVERIFY(boundsOf(working, isBright, inside).isNull());
    QVERIFY(isNear(working.pixelColor(centre()), screenshotColor));
    QCOMPARE(working.pixelColor(topEdge), border);
}

void ImageViewTest::descriptionTellsWhatTheWatchFound_data()
{
    // The rows: a failure gives "Capture failed" whatever else holds, no image gives "Not
    // watching", a red border gives "Changed", and otherwise "Watching".
    QTest::addColumn<bool>("hasImage");
    QTest::addColumn<QColor>("border");
    QTest::addColumn<bool>("failing");
    QTest::addColumn<QString>("description");

    QTest::newRow("before any capture") << false << SystemColor::white() << false << "Not watching";
    QTest::newRow("nothing changed") << true << SystemColor::white() << false << "Watching";
    QTest::newRow("changed") << true << SystemColor::red() << false << "Changed";
    QTest::newRow("failing") << true << SystemColor::white() << true << "Capture failed";
    QTest::newRow("failing after a change") << true << SystemColor::red() << true << "Capture failed";
    QTest::newRow("failing from the start") << false << SystemColor::white() << true << "Capture failed";
}

void ImageViewTest::descriptionTellsWhatTheWatchFound()
{
    QFETCH(bool, hasImage);
    QFETCH(QColor, border);
    QFETCH(bool, failing);
    QFETCH(QString, description);

    QCOMPARE(m_view->accessibleName(), QStringLiteral("Preview of the watched area"));
    if (hasImage)
        m_model->setScreenshotImgObj(filled(QSize(149, 99), screenshotColor));
    m_model->setScreenshotImgBorderColor(border);
    if (failing)
        m_model->setScreenshotMsgText(ScreenshotMessage::captureFailed());
    // Retried until it matches, so a description updated on a later event still passes.
    QTRY_COMPARE(m_view->accessibleDescription(), description);
}

void ImageViewTest::smallCaptureIsScaledUpToFit()
{
    // 20x5 scales by min(298/20, 198/5) = 14.9 to 298x74.5 inside the 298x198 space, hence about
    // 298 by 74.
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

void ImageViewTest::nameAndDescriptionAreTranslated()
{
    QTranslator german;
    // Looks in the :/i18n resources for tarnwick joined by "_" to the German locale, as
    // QTranslator::load searches.
    QVERIFY(german.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("tarnwick"), QStringLiteral("_"),
                        QStringLiteral(":/i18n")));
    QCoreApplication::installTranslator(&german);
    // Made after the translator is installed and never shown; the accessible texts need no window.
    ImageView view(m_model);
    m_model->setScreenshotImgObj(filled(QSize(149, 99), screenshotColor));
    m_model->setScreenshotImgBorderColor(SystemColor::red());
    QTRY_COMPARE(view.accessibleDescription(), QStringLiteral("Geändert"));
    // The name is read only after the translator is gone, so it must have been translated when the
    // view was made.
    QCoreApplication::removeTranslator(&german);
    QCOMPARE(view.accessibleName(), QStringLiteral("Vorschau des überwachten Bereichs"));
}

// QTEST_MAIN runs the tests under a QApplication, which the widgets need.
QTEST_MAIN(ImageViewTest)
#include "ImageViewTest.moc"
