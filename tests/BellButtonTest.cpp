/*
 * Exercises BellButton against a fresh ImageModel for each test, under the dark palette. A press
 * flips the button's state and writes the inverse to the model's flag. A running screenshot timer
 * is paused and resumed, and an invalidated one is left alone. Further checks cover the symbol
 * depending only on the button's own state, the circle drawn and hit 8 points below the slot's
 * centre, and the accessible toggle acting as a press.
 */
#include "WidgetPixels.h"

#include "monitor/ImageModel.h"
#include "platform/Timer.h"
#include "ui/BellButton.h"
#include "ui/DarkPalette.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace WidgetPixels;

class BellButtonTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pressBeforeAnySelectionFlipsOnlyTheFlags();
    void pressPausesAndResumesTheTimer();
    void invalidatedTimerStaysStopped();
    void symbolFollowsOnlyItsOwnState();
    void circleIsDrawnAndHitEightPointsLower();
    void readerSeesACheckableButtonAndCanToggleIt();

private:
    // Clicks at the circle's centre so that the hit test always accepts.
    void press() { QTest::mouseClick(m_button.get(), Qt::LeftButton, {}, m_button->circleRect().center().toPoint()); }

    std::shared_ptr<ImageModel> m_model;
    std::unique_ptr<BellButton> m_button;
};

void BellButtonTest::initTestCase()
{
    DarkPalette::apply(*qApp);
}

void BellButtonTest::init()
{
    m_model = std::make_shared<ImageModel>();
    m_button = std::make_unique<BellButton>(m_model);
    m_button->resize(m_button->sizeHint() + QSize(0, 40));
    m_button->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_button.get()));
}

void BellButtonTest::cleanup()
{
    m_button.reset();
    m_model.reset();
}

void BellButtonTest::pressBeforeAnySelectionFlipsOnlyTheFlags()
{
    // Each objectWillChange emission counts as one write to the model.
    QSignalSpy announcements(m_model.get(), &ImageModel::objectWillChange);
    QVERIFY(!m_button->isPressed());
    QCOMPARE(m_button->accessibleName(), QStringLiteral("Alerts on"));

    press();
    QVERIFY(m_button->isPressed());
    // A pressed button means alerts off, and the model's flag is then false.
    QVERIFY(!m_model->isPressedBellButton());
    // Before any selection there is no timer, and a press creates none.
    QVERIFY(!m_model->screenshotTimer());
    QCOMPARE(m_button->accessibleName(), QStringLiteral("Alerts off"));
    // One write to the model: the flag, and nothing else.
    QCOMPARE(announcements.size(), 1);

    press();
    QVERIFY(!m_button->isPressed());
    QVERIFY(m_model->isPressedBellButton());
    QCOMPARE(announcements.size(), 2);

    // The keyboard presses it too.
    m_button->setFocus();
    QTest::keyClick(m_button.get(), Qt::Key_Space);
    QVERIFY(m_button->isPressed());
    QVERIFY(!m_model->isPressedBellButton());
}

void BellButtonTest::pressPausesAndResumesTheTimer()
{
    int firings = 0;
    auto timer = Timer::scheduledTimer(60, true, [&](Timer &) { ++firings; });
    m_model->setScreenshotTimer(timer);

    press();
    // Paused by moving the fire date to the distant future while the timer stays valid; 50 ms
    // without a firing confirms it.
    QCOMPARE(timer->fireDate(), Timer::distantFuture());
    QVERIFY(timer->isValid());
    QTest::qWait(50);
    QCOMPARE(firings, 0);

    // Alerts on again: the next capture is due at once, not in 60 s.
    press();
    QTRY_COMPARE_WITH_TIMEOUT(firings, 1, 2000);
    // After the immediate firing, the next firing is a full interval away again.
    QVERIFY(timer->fireDate() > QDateTime::currentDateTimeUtc().addSecs(50));
    QVERIFY(timer->isValid());
    QCOMPARE(m_model->screenshotTimer(), timer);
    // The callback counts into a local by reference, so the timer is stopped before that local
    // goes.
    timer->invalidate();
}

void BellButtonTest::invalidatedTimerStaysStopped()
{
    // While a new selection is drawn the model holds the old, invalidated
    // timer: a press only flips the flags.
    int firings = 0;
    auto timer = Timer::scheduledTimer(60, true, [&](Timer &) { ++firings; });
    m_model->setScreenshotTimer(timer);
    timer->invalidate();
    press();
    press();
    // Two presses return the flag to true, yet the invalidated timer neither fires nor revives.
    QVERIFY(m_model->isPressedBellButton());
    QTest::qWait(50);
    QCOMPARE(firings, 0);
    QVERIFY(!timer->isValid());
}

void BellButtonTest::symbolFollowsOnlyItsOwnState()
{
    // Captured first: a model write alone must not change the pixels, since the symbol follows
    // only the button's own state.
    const QImage alertsOn = grab(*m_button);
    m_model->setIsPressedBellButton(false);
    QApplication::processEvents();
    QCOMPARE(grab(*m_button), alertsOn);
    QVERIFY(!m_button->isPressed());

    press();
    QVERIFY(grab(*m_button) != alertsOn);
    press();
    QCOMPARE(grab(*m_button), alertsOn);
}

void BellButtonTest::circleIsDrawnAndHitEightPointsLower()
{
    // Strongly blue, low-red pixels locate the drawn circle. Its centre must be 8 points below the
    // slot's centre, with its width equal to the diameter.
    const QRect circle = boundsOf(grab(*m_button), [](QColor c) { return c.blue() > 200 && c.red() < 60; });
    const QPoint slotCentre = m_button->rect().center();
    QVERIFY2(qAbs(circle.center().y() - (slotCentre.y() + 8)) <= 1, qPrintable(QString::number(circle.center().y())));
    QVERIFY(qAbs(circle.center().x() - slotCentre.x()) <= 1);
    QVERIFY(qAbs(circle.width() - BellButton::diameter) <= 1);

    // Where the circle would stand without the offset, its top is empty.
    const QPoint aboveDrawnCircle(slotCentre.x(), slotCentre.y() - BellButton::diameter / 2 + 2);
    QTest::mouseClick(m_button.get(), Qt::LeftButton, {}, aboveDrawnCircle);
    QVERIFY(!m_button->isPressed());
    // Three points above the drawn circle's bottom, a spot only the shifted circle covers.
    const QPoint lowerPart(slotCentre.x(), slotCentre.y() + 8 + BellButton::diameter / 2 - 3);
    QTest::mouseClick(m_button.get(), Qt::LeftButton, {}, lowerPart);
    QVERIFY(m_button->isPressed());
}

// A screen reader sees a checkable button, checked while alerts are on, and
// its toggle action (which does not click) acts on the model as a press does.
void BellButtonTest::readerSeesACheckableButtonAndCanToggleIt()
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(m_button.get());
    QVERIFY(accessible);
    QVERIFY(accessible->state().checkable);
    QVERIFY(accessible->state().checked);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Alerts on"));

    QAccessibleActionInterface *actions = accessible->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    // The toggle action flips the state without a click, and the reader then sees it unchecked and
    // named "Alerts off".
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(m_button->isPressed());
    QVERIFY(!m_model->isPressedBellButton());
    QVERIFY(!accessible->state().checked);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Alerts off"));

    press();
    QVERIFY(m_model->isPressedBellButton());
    QVERIFY(accessible->state().checked);
}

QTEST_MAIN(BellButtonTest)
#include "BellButtonTest.moc"
