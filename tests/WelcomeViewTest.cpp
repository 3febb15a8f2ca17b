#include "monitor/ImageModel.h"
#include "ui/BellButton.h"
#include "ui/BlueButton.h"
#include "ui/DarkPalette.h"
#include "ui/ImageView.h"
#include "ui/OverlayView.h"
#include "ui/OverlayWindow.h"
#include "ui/WelcomeView.h"

#include <QApplication>
#include <QTest>

#include <memory>
#include <vector>

namespace {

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

private:
    void pressSelect() { QTest::mouseClick(m_view->selectButton(), Qt::LeftButton); }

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
    OverlayWindow *second = overlays().first() == first ? overlays().last() : overlays().first();
    QVERIFY(QTest::qWaitForWindowExposed(second));
    QVERIFY(first->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), second);
    // Stacking as the X server has it: the second covers the first.
    const QPoint middle = second->geometry().center();
    QTRY_VERIFY(QApplication::widgetAt(middle) && QApplication::widgetAt(middle)->window() == second);
}

void WelcomeViewTest::everyHolderSharesTheOneModel()
{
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
    QCOMPARE(m_view->mainFocusImageModel(), model);
}

void WelcomeViewTest::switchStartsOffAndReportsEachChange()
{
    SliderToggle *toggle = m_view->sliderToggle();
    QVERIFY(!toggle->isOn());
    QVERIFY(m_sleepCalls.empty());
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->trackRect().center().toPoint());
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->trackRect().center().toPoint());
    QCOMPARE(m_sleepCalls, (std::vector<bool>{true, false}));
    QVERIFY(!toggle->isOn());
}

QTEST_MAIN(WelcomeViewTest)
#include "WelcomeViewTest.moc"
