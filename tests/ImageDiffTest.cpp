/*
 * Tests ImageDiff::compare, which the data rows show returns the largest single-channel difference
 * between two images over the left image's area, and didScreenshotChange, which turns that
 * difference into changed or unchanged. Test images come from helpers that fill a colour, set one
 * pixel, change the device pixel ratio, or build padded rows with noise in the unused bytes.
 * Further tests cover rows that end at varied widths, and absent images, for which compare must
 * throw.
 */
#include "support/TestImages.h"

#include "monitor/ImageDiff.h"

#include <QRandomGenerator>
#include <QTest>

#include <optional>

namespace {

// Takes the image by value; setPixel detaches this copy through QImage's implicit sharing, so the
// caller's image is left unchanged.
QImage withPixel(QImage image, int x, int y, QRgb colour)
{
    image.setPixel(x, y, colour);
    return image;
}

// Only the ratio changes; the pixel size and pixel data stay as they were, which the row using it
// relies on.
QImage withDevicePixelRatio(QImage image, qreal ratio)
{
    image.setDevicePixelRatio(ratio);
    return image;
}

// An RGB32 image of one colour on a buffer with spare bytes after every row.
// The alpha bytes and the spare bytes hold noise drawn from `seed`; a
// comparison must ignore both.
QImage paddedNoisyImage(int width, int height, QRgb colour, quint32 seed)
{
    // Each row holds 4 bytes per pixel plus 12 spare bytes, so width 7 gives 40; since 12 is a
    // multiple of 4, every row starts on a 32-bit word.
    const qsizetype bytesPerLine = qsizetype(width) * 4 + 12;
    auto *bits = new uchar[bytesPerLine * height];
    auto *words = reinterpret_cast<quint32 *>(bits);
    QRandomGenerator noise(seed);
    // bytesPerLine * height is a multiple of 4, so the division loses nothing and the whole
    // buffer, padding included, is filled with noise.
    noise.fillRange(words, bytesPerLine * height / 4);
    for (int y = 0; y < height; ++y) {
        // Row start in words; exact because bytesPerLine is a multiple of 4.
        quint32 *row = words + y * bytesPerLine / 4;
        // Keeps each pixel's random top byte, which RGB32 treats as alpha, and puts the colour in
        // the low 24 bits.
        for (int x = 0; x < width; ++x)
            row[x] = (row[x] & 0xff000000u) | (colour & 0x00ffffffu);
    }
    // QImage wraps the buffer without copying it; the cleanup function frees it with delete[] once
    // the last copy of the image is gone, so these images can be stored in data rows.
    return QImage(
        bits, width, height, bytesPerLine, QImage::Format_RGB32,
        [](void *buffer) { delete[] static_cast<uchar *>(buffer); }, bits);
}

// Returns the ImageDiffError that compare threw, or nullopt if it returned normally; exceptions of
// any other type pass through.
std::optional<ImageDiffError> compareError(const QImage &left, const QImage &right)
{
    try {
        ImageDiff().compare(left, right);
    } catch (ImageDiffError error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

class ImageDiffTest : public QObject
{
    Q_OBJECT

private slots:
    void compare_data();
    void compare();
    void findsADifferenceAtTheEndOfAnyRow_data();
    void findsADifferenceAtTheEndOfAnyRow();
    void absentImagesCannotBeCompared();
    void didScreenshotChange_data();
    void didScreenshotChange();
};

void ImageDiffTest::compare_data()
{
    QTest::addColumn<QImage>("left");
    QTest::addColumn<QImage>("right");
    QTest::addColumn<int>("expected");

    const QColor grey(100, 100, 100);
    const QImage base = filled(16, 8, grey);
    QTest::newRow("identical") << base << filled(16, 8, grey) << 0;
    // One channel differs by 9 at a single pixel and every other pixel agrees, so the result is 9.
    QTest::newRow("red counts") << base << withPixel(base, 3, 2, qRgb(109, 100, 100)) << 9;
    QTest::newRow("green counts, either direction") << base << withPixel(base, 15, 7, qRgb(100, 91, 100)) << 9;
    QTest::newRow("blue counts") << base << withPixel(base, 0, 0, qRgb(100, 100, 255)) << 155;
    QTest::newRow("largest of several") << withPixel(base, 1, 1, qRgb(103, 100, 100))
                                        << withPixel(base, 9, 5, qRgb(100, 140, 100)) << 40;
    // Half-transparent black premultiplies to 0,0,0, so only alpha differs and the result is 0.
    QTest::newRow("alpha does not count")
        << filled(8, 8, QColor(0, 0, 0, 128), QImage::Format_ARGB32_Premultiplied) << filled(8, 8, Qt::black) << 0;

    // Only the left image's rectangle is examined; where the right image does
    // not reach, the left pixels are measured against black.
    const QColor dim(30, 20, 10);
    QTest::newRow("right larger: its extra pixels are not examined")
        << filled(4, 4, dim) << withPixel(filled(8, 8, dim), 6, 6, qRgb(255, 255, 255)) << 0;
    // Left is 6x3 and right is 4x4: columns 4 and 5 have no right pixel and are measured against
    // black, so dim's largest channel, 30, is the result.
    QTest::newRow("left wider: uncovered pixels against black") << filled(6, 3, dim) << filled(4, 4, dim) << 30;
    QTest::newRow("left larger: black uncovered pixels agree") << filled(8, 8, Qt::black) << filled(4, 4, Qt::black)
                                                               << 0;
    // Pixel 3,3 is covered and differs by 40 in red, which beats the 30 from uncovered pixels
    // against black.
    QTest::newRow("covered difference above the uncovered pixels")
        << filled(8, 8, dim) << withPixel(filled(4, 4, dim), 3, 3, qRgb(70, 20, 10)) << 40;
    QTest::newRow("narrower right: end of an uncovered row")
        << withPixel(filled(41, 3, Qt::black), 40, 2, qRgb(0, 0, 12)) << filled(7, 3, Qt::black) << 12;
    QTest::newRow("shorter right: end of the last uncovered row")
        << withPixel(filled(100, 5, Qt::black), 99, 4, qRgb(0, 12, 0)) << filled(100, 2, Qt::black) << 12;
    QTest::newRow("narrower but taller right: inside an uncovered row")
        << withPixel(filled(40, 2, Qt::black), 20, 1, qRgb(30, 0, 0)) << filled(5, 9, Qt::black) << 30;
    QTest::newRow("wider but shorter right: inside an uncovered row")
        << withPixel(filled(40, 10, Qt::black), 12, 7, qRgb(30, 0, 0)) << filled(60, 5, Qt::black) << 30;
    // Left is 8x8 pixels at ratio 2 but is still compared pixel by pixel against the 4x4 right, so
    // rows and columns 4 to 7 are uncovered and give 30.
    QTest::newRow("device pixel ratio plays no part")
        << withDevicePixelRatio(filled(8, 8, dim), 2.0) << filled(4, 4, dim) << 30;

    QTest::newRow("RGB32 against opaque premultiplied ARGB32")
        << filled(5, 5, grey) << filled(5, 5, grey, QImage::Format_ARGB32_Premultiplied) << 0;
    // The RGB888 image is converted before comparing; blue 94 against 100 gives 6.
    QTest::newRow("RGB888 converts") << withPixel(filled(7, 3, grey, QImage::Format_RGB888), 6, 2, qRgb(100, 100, 94))
                                     << filled(7, 3, grey) << 6;
    // RGBA8888 stores its bytes in a different order from RGB32; red 250 against 255 giving 5
    // shows the channels were matched, not swapped.
    QTest::newRow("RGBA8888 keeps its channels") << filled(9, 2, QColor(250, 0, 0), QImage::Format_RGBA8888)
                                                 << filled(9, 2, QColor(255, 0, 0)) << 5;
    // Alpha 128 premultiplies 200,100,50 to about 100,50,25, so the largest difference from black
    // is 100.
    QTest::newRow("ARGB32 compares premultiplied")
        << filled(6, 6, QColor(200, 100, 50, 128), QImage::Format_ARGB32) << filled(6, 6, Qt::black) << 100;
    // Fully transparent pixels premultiply to 0,0,0, so different colours agree.
    QTest::newRow("ARGB32 transparent colours agree") << filled(6, 6, QColor(200, 0, 0, 0), QImage::Format_ARGB32)
                                                      << filled(6, 6, QColor(0, 200, 0, 0), QImage::Format_ARGB32) << 0;
}

void ImageDiffTest::compare()
{
    QFETCH(QImage, left);
    QFETCH(QImage, right);
    QFETCH(int, expected);

    QCOMPARE(ImageDiff().compare(left, right), expected);
}

void ImageDiffTest::findsADifferenceAtTheEndOfAnyRow_data()
{
    QTest::addColumn<QImage>("left");
    QTest::addColumn<QImage>("right");

    const QRgb colour = qRgb(100, 120, 140);
    // Each change moves one channel by 7: red at the first pixel, green at the end of the first
    // row, blue at the end of the last row.
    const QRgb changed[] = {qRgb(107, 120, 140), qRgb(100, 113, 140), qRgb(100, 120, 147)};
    const int height = 3;
    // Widths from 1 to 1001, including 7, 8 and 9, vary where each row ends.
    for (int width : {1, 7, 8, 9, 33, 1001}) {
        const struct {
            const char *name;
            int x;
            int y;
        } spots[] = {{"first pixel", 0, 0}, {"end of first row", width - 1, 0}, {"end of last row", width - 1, height - 1}};
        for (int i = 0; i < 3; ++i) {
            // Odd seeds for left and even seeds for right, so their alpha and padding bytes differ
            // while their colours match except at the one changed pixel.
            QImage right = paddedNoisyImage(width, height, colour, 2 * i + 2);
            right.setPixel(spots[i].x, spots[i].y, changed[i]);
            QTest::addRow("width %d, %s", width, spots[i].name)
                << paddedNoisyImage(width, height, colour, 2 * i + 1) << right;
        }
    }
}

// Rows that end inside a vector width, padding after each row and random
// alpha bytes must neither hide the last pixels nor add a difference.
void ImageDiffTest::findsADifferenceAtTheEndOfAnyRow()
{
    QFETCH(QImage, left);
    QFETCH(QImage, right);
    // Confirms that the rows really carry padding, so the test cannot pass on a tightly packed
    // image.
    QVERIFY(left.bytesPerLine() > left.width() * 4);
    QVERIFY(right.bytesPerLine() > right.width() * 4);

    // The single changed channel must give 7, and comparing left with itself must give 0 despite
    // its random alpha and padding.
    QCOMPARE(ImageDiff().compare(left, right), 7);
    QCOMPARE(ImageDiff().compare(left, left), 0);
}

// A null QImage on either side must make compare throw failedToCreateContext instead of returning
// a number.
void ImageDiffTest::absentImagesCannotBeCompared()
{
    const QImage image = filled(2, 2, Qt::red);
    QCOMPARE(compareError(QImage(), image), ImageDiffError::failedToCreateContext);
    QCOMPARE(compareError(image, QImage()), ImageDiffError::failedToCreateContext);
}

void ImageDiffTest::didScreenshotChange_data()
{
    QTest::addColumn<QImage>("image1");
    QTest::addColumn<QImage>("image2");
    QTest::addColumn<bool>("changed");

    const QColor grey(100, 100, 100);
    const QImage reference = filled(12, 12, grey);
    QTest::newRow("identical") << reference << filled(12, 12, grey) << false;
    // A difference of 5 counts as unchanged and 6 as changed, so the threshold lies between them;
    // any absent image gives false instead of throwing.
    QTest::newRow("difference of 5") << reference << withPixel(reference, 11, 11, qRgb(100, 95, 100)) << false;
    QTest::newRow("difference of 6") << reference << withPixel(reference, 11, 11, qRgb(100, 100, 106)) << true;
    QTest::newRow("difference of 155") << reference << withPixel(reference, 0, 5, qRgb(255, 100, 100)) << true;
    QTest::newRow("absent reference") << QImage() << reference << false;
    QTest::newRow("absent capture") << reference << QImage() << false;
    QTest::newRow("both absent") << QImage() << QImage() << false;
}

void ImageDiffTest::didScreenshotChange()
{
    QFETCH(QImage, image1);
    QFETCH(QImage, image2);
    QFETCH(bool, changed);

    // The leading :: calls the free function, not this test slot of the same name.
    QCOMPARE(::didScreenshotChange(image1, image2), changed);
}

QTEST_GUILESS_MAIN(ImageDiffTest)
#include "ImageDiffTest.moc"
