/*
 * Checks the layout arithmetic of ImageViewGeometry without any widget: where an image of a given
 * size is framed inside offered space, which frame is shown for an image or for none, and an
 * image's size in points. Each table row feeds one frame check, and the same test checks that
 * imageRect takes that frame back in by the 1-point padding.
 */
#include "ui/ImageViewGeometry.h"

#include <QTest>

class ImageViewGeometryTest : public QObject
{
    Q_OBJECT

private slots:
    void imageFrameFitsWithPadding_data();
    void imageFrameFitsWithPadding();
    void messageTakesAllTheSpace();
    void sizeInPointsUsesThePixelRatio();
};

void ImageViewGeometryTest::imageFrameFitsWithPadding_data()
{
    QTest::addColumn<QSizeF>("imageSize");
    QTest::addColumn<QRectF>("offered");
    QTest::addColumn<QRectF>("frame");

    // The image fits the offered space less 1 point on every edge; the frame
    // adds that point back and stands centred.
    QTest::newRow("wide image, letterbox above and below")
        << QSizeF(200, 100) << QRectF(0, 0, 102, 102) << QRectF(0, 25, 102, 52);
    QTest::newRow("tall image, letterbox left and right")
        << QSizeF(100, 200) << QRectF(0, 0, 102, 102) << QRectF(25, 0, 52, 102);
    // 10x5 in the 200x50 space inside the padding scales by min(20, 10) = 10 to 100x50, so the
    // frame is 102x52, starting at x 50.
    QTest::newRow("small capture is scaled up")
        << QSizeF(10, 5) << QRectF(0, 0, 202, 52) << QRectF(50, 0, 102, 52);
    QTest::newRow("exact fit") << QSizeF(298, 198) << QRectF(0, 0, 300, 200) << QRectF(0, 0, 300, 200);
    QTest::newRow("offered space away from the origin")
        << QSizeF(200, 100) << QRectF(10, 20, 102, 102) << QRectF(10, 45, 102, 52);
    // With no room the image shrinks to nothing at the centre (0.5, 0.5), and the frame is still
    // that point grown by 1 on every side.
    QTest::newRow("no room left inside the padding")
        << QSizeF(200, 100) << QRectF(0, 0, 1, 1) << QRectF(-0.5, -0.5, 2, 2);
}

void ImageViewGeometryTest::imageFrameFitsWithPadding()
{
    QFETCH(QSizeF, imageSize);
    QFETCH(QRectF, offered);
    QFETCH(QRectF, frame);

    const QRectF actual = ImageViewGeometry::imageFrame(imageSize, offered);
    QCOMPARE(actual, frame);
    QCOMPARE(ImageViewGeometry::imageRect(actual), frame.adjusted(1, 1, -1, -1));
}

void ImageViewGeometryTest::messageTakesAllTheSpace()
{
    const QRectF offered(0, 0, 300, 200);
    QCOMPARE(ImageViewGeometry::shownFrame(QImage(), offered), offered);

    QImage wide(200, 100, QImage::Format_RGB32);
    // 200x100 scales by 1.49 to 298x149 in the 298x198 inner space, leaving 24.5 above and below.
    QCOMPARE(ImageViewGeometry::shownFrame(wide, offered), QRectF(0, 24.5, 300, 151));
}

void ImageViewGeometryTest::sizeInPointsUsesThePixelRatio()
{
    QImage capture(400, 100, QImage::Format_RGB32);
    capture.setDevicePixelRatio(2);
    QCOMPARE(ImageViewGeometry::sizeInPoints(capture), QSizeF(200, 50));
}

QTEST_GUILESS_MAIN(ImageViewGeometryTest)
#include "ImageViewGeometryTest.moc"
