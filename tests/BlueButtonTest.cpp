/*
 * Shows a BlueButton with the application's look and checks it pixel by pixel. Holding it down
 * must not change its look. The label is padded 10 points, plus one more on the trailing edge in
 * either layout direction. The plate is painted in the palette's Highlight colour with rounded
 * corners.
 */
#include "WidgetPixels.h"
#include "support/WidgetFixture.h"

#include "ui/BlueButton.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace WidgetPixels;

class BlueButtonTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pressedLooksLikeReleased();
    void labelHasTenPointsAndOneMoreOnTheTrailingEdge();
    void plateFollowsTheAccentColour();

private:
    std::unique_ptr<BlueButton> m_button;
};

void BlueButtonTest::initTestCase()
{
    WidgetFixture::useApplicationLook();
}

void BlueButtonTest::init()
{
    m_button = std::make_unique<BlueButton>(QStringLiteral("Select watch bounds"));
    m_button->resize(m_button->sizeHint());
    QVERIFY(WidgetFixture::showAndWait(*m_button));
}

void BlueButtonTest::cleanup()
{
    m_button.reset();
}

void BlueButtonTest::pressedLooksLikeReleased()
{
    QSignalSpy clicked(m_button.get(), &QAbstractButton::clicked);
    const QImage released = grab(*m_button);
    // The look is compared before the press, right after it, 300 ms into holding it, and after the
    // release.
    QTest::mousePress(m_button.get(), Qt::LeftButton, {}, m_button->rect().center());
    QVERIFY(m_button->isDown());
    QCOMPARE(grab(*m_button), released);
    QTest::qWait(300);
    QCOMPARE(grab(*m_button), released);
    QTest::mouseRelease(m_button.get(), Qt::LeftButton, {}, m_button->rect().center());
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(grab(*m_button), released);
}

void BlueButtonTest::labelHasTenPointsAndOneMoreOnTheTrailingEdge()
{
    const QSize text = m_button->fontMetrics().size(0, m_button->text());
    // Width adds 10 + 11 and height adds 10 + 10 around the text.
    QCOMPARE(m_button->sizeHint(), text + QSize(21, 20));
    QCOMPARE(m_button->labelRect(), m_button->rect().adjusted(10, 10, -11, -10));
    m_button->setLayoutDirection(Qt::RightToLeft);
    // Right-to-left moves the extra point to the left side.
    QCOMPARE(m_button->labelRect(), m_button->rect().adjusted(11, 10, -10, -10));

    // The white text stays inside the label's place.
    m_button->setLayoutDirection(Qt::LeftToRight);
    const QRect white = boundsOf(grab(*m_button), isBright);
    QVERIFY(!white.isNull());
    // Grown by one pixel to allow for antialiased text edges.
    QVERIFY(m_button->labelRect().adjusted(-1, -1, 1, 1).contains(white));
    QCOMPARE(m_button->accessibleName(), QStringLiteral("Select watch bounds"));
}

void BlueButtonTest::plateFollowsTheAccentColour()
{
    const QColor accent(200, 40, 160);
    QPalette palette = m_button->palette();
    palette.setColor(QPalette::Highlight, accent);
    m_button->setPalette(palette);

    const QImage image = grab(*m_button);
    // Sampled 3 pixels in from the middle of the top and left edges, inside the plate.
    QCOMPARE(image.pixelColor(m_button->width() / 2, 3), accent);
    QCOMPARE(image.pixelColor(3, m_button->height() / 2), accent);
    // Rounded corners: the very corner pixel is not the plate.
    QVERIFY(image.pixelColor(0, 0) != accent);
}

QTEST_MAIN(BlueButtonTest)
#include "BlueButtonTest.moc"
