/*
 * Tests a SliderToggle bound to a bool that the test owns. init builds a fresh switch with the
 * owner's value false, and cleanup destroys it and clears the recorded calls. The handler records
 * each new value together with what the owner's bool held when the handler ran, so tests can check
 * that the owner is written before the handler is called. Clicks, the Space key and the
 * accessibility toggle action must all reach the owner and the handler. A data-driven test checks
 * the caption text and the grabbed pixels for both positions.
 */
#include "WidgetPixels.h"
#include "support/WidgetFixture.h"

#include "ui/SliderToggle.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <memory>
#include <vector>

using namespace WidgetPixels;

namespace {

// The caption while on. The tests compare it against both caption() and accessibleDescription().
const QString onText = QStringLiteral("Computer will stay awake");
const QString offText = QStringLiteral("Computer is allowed to sleep");

} // namespace

class SliderToggleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startValueIsNoChange();
    void eachChangeCallsTheHandlerOnceWithTheNewValue();
    void keyboardAndAccessibilityToggleThroughTheOwner();
    void captionAndColoursFollowTheValue_data();
    void captionAndColoursFollowTheValue();
    void clicksOnTheCaptionDoNothing();

private:
    // Sets the owner's value before building, so the switch takes its start value from the
    // binding. Building must not call the handler (see startValueIsNoChange).
    void makeSwitch(bool start);
    // Clicks the centre of the track, the part that toggles. A click on the caption does nothing
    // (see clicksOnTheCaptionDoNothing).
    void clickSwitch() { QTest::mouseClick(m_switch.get(), Qt::LeftButton, {}, m_switch->trackRect().center().toPoint()); }

    // Declared before m_switch, so it is destroyed after the switch that is bound to it.
    bool m_ownersValue = false;
    // Each call with the owner's value as the handler found it.
    std::vector<std::pair<bool, bool>> m_calls;
    std::unique_ptr<SliderToggle> m_switch;
};

void SliderToggleTest::initTestCase()
{
    WidgetFixture::useApplicationLook();
}

void SliderToggleTest::init()
{
    makeSwitch(false);
}

void SliderToggleTest::cleanup()
{
    // The switch goes first, since its handler writes into m_calls.
    m_switch.reset();
    m_calls.clear();
}

void SliderToggleTest::makeSwitch(bool start)
{
    m_ownersValue = start;
    m_switch = std::make_unique<SliderToggle>(Binding<bool>::to(m_ownersValue), onText, offText,
                                              [this](bool value) { m_calls.emplace_back(value, m_ownersValue); });
    // Sized to its hint so that trackRect and captionRect fall inside the widget for the clicks
    // and grabs.
    m_switch->resize(m_switch->sizeHint());
    QVERIFY(WidgetFixture::showAndWait(*m_switch));
}

void SliderToggleTest::startValueIsNoChange()
{
    QVERIFY(m_calls.empty());
    QVERIFY(!m_switch->isChecked());
    // Rebuilding with true must read the value, not report it as a change.
    makeSwitch(true);
    QVERIFY(m_calls.empty());
    QVERIFY(m_switch->isOn());
    QVERIFY(m_switch->isChecked());
}

void SliderToggleTest::eachChangeCallsTheHandlerOnceWithTheNewValue()
{
    // Four clicks from off give on, off, on, off.
    for (int i = 0; i < 4; ++i)
        clickSwitch();
    // Alternating, beginning with true; the owner already held the new value.
    const std::vector<std::pair<bool, bool>> expected{{true, true}, {false, false}, {true, true}, {false, false}};
    QCOMPARE(m_calls, expected);
    QVERIFY(!m_ownersValue);

    // Writing the value it already has is no change.
    m_switch->setIsOn(false);
    // Setting false while already false adds no fifth call.
    QCOMPARE(m_calls.size(), size_t(4));
}

void SliderToggleTest::keyboardAndAccessibilityToggleThroughTheOwner()
{
    m_switch->setFocus();
    // Space on the focused switch toggles it like a click.
    QTest::keyClick(m_switch.get(), Qt::Key_Space);
    QVERIFY(m_ownersValue);
    QCOMPARE(m_calls.size(), size_t(1));

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(m_switch.get());
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::CheckBox);
    // The accessible name stays fixed while the value changes. The caption is exposed as the
    // description instead.
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("No Sleep Mode"));
    QVERIFY(accessible->state().checked);

    // An assistive tool's toggle goes round the click path; it still has
    // to reach the owner and the handler.
    QAccessibleActionInterface *actions = accessible->actionInterface();
    QVERIFY(actions);
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(!m_ownersValue);
    QVERIFY(!accessible->state().checked);
    QCOMPARE(m_calls.size(), size_t(2));
    // The new value is false, and the owner already held false when the handler ran.
    QCOMPARE(m_calls.back(), std::make_pair(false, false));
}

void SliderToggleTest::captionAndColoursFollowTheValue_data()
{
    QTest::addColumn<bool>("isOn");
    QTest::addColumn<QString>("caption");
    QTest::newRow("off") << false << offText;
    QTest::newRow("on") << true << onText;
}

void SliderToggleTest::captionAndColoursFollowTheValue()
{
    QFETCH(bool, isOn);
    QFETCH(QString, caption);

    m_switch->setIsOn(isOn);
    QCOMPARE(m_switch->caption(), caption);
    QCOMPARE(m_switch->accessibleDescription(), caption);

    const QImage image = grab(*m_switch);
    // Both areas are clipped to the image so that boundsOf never reads outside the grab.
    const QRect captionArea = m_switch->captionRect().toAlignedRect() & image.rect();
    const QRect row = m_switch->rowRect().toAlignedRect() & image.rect();
    QRect label = row;
    // The label area ends one pixel left of the track, so the track's orange tint while on is not
    // counted as label.
    label.setRight(int(m_switch->trackRect().left()) - 1);

    // The label and its symbol are orange in both positions.
    QVERIFY(boundsOf(image, isOrange, label).width() > 60);
    // The caption is orange while on, gray while off.
    const QRect orangeCaption = boundsOf(image, isOrange, captionArea);
    // Gray means red above 90, with green and blue each within 20 of red. For example,
    // (128,128,128) matches, while an orange pixel fails because its blue is far from its red.
    const QRect grayCaption = boundsOf(
        image, [](QColor c) { return c.red() > 90 && qAbs(c.red() - c.blue()) < 20 && qAbs(c.red() - c.green()) < 20; },
        captionArea);
    QCOMPARE(!orangeCaption.isNull(), isOn);
    QCOMPARE(!grayCaption.isNull(), !isOn);
    const QRect captionText = isOn ? orangeCaption : grayCaption;
    // The caption text must be centred in the switch within 2 pixels.
    QVERIFY(qAbs(captionText.center().x() - m_switch->width() / 2) <= 2);
    // The track is tinted orange only while on.
    QCOMPARE(!boundsOf(image, isOrange, m_switch->trackRect().toAlignedRect()).isNull(), isOn);
}

void SliderToggleTest::clicksOnTheCaptionDoNothing()
{
    // The caption centre lies outside the track, so the owner and the handler must stay untouched.
    QTest::mouseClick(m_switch.get(), Qt::LeftButton, {}, m_switch->captionRect().center().toPoint());
    QVERIFY(!m_ownersValue);
    QVERIFY(m_calls.empty());
}

QTEST_MAIN(SliderToggleTest)
#include "SliderToggleTest.moc"
