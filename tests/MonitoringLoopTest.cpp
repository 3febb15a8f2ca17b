#include "ScreenPatch.h"

#include "monitor/AlarmSound.h"
#include "monitor/ImageModel.h"
#include "platform/AudioPlayer.h"
#include "platform/SystemColor.h"
#include "platform/Timer.h"
#include "ui/OverlayView.h"
#include "ui/OverlayWindow.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QRect patchRect(500, 300, 400, 300);
const QColor patchColor(30, 90, 200);
const QColor changedColor(30, 90, 220);

} // namespace

// A run on the one-screen X server, started by a real selection on an overlay
// over a coloured patch.
class MonitoringLoopTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void referenceShowsTheScreenNotTheOverlay();
    void alertsOffTakesOnlyTheReferenceUntilResumed();
    void changeShowsTheReferenceInRedUntilRestored();
    void failedFirstCaptureShowsTheFailureText();
    void endingTheWatchCancelsTheReferenceCaptureStillDue();

private:
    // Drags from `from` to `to` (global points) on a new overlay over the
    // primary screen.
    void select(const QPoint &from, const QPoint &to);

    std::shared_ptr<ImageModel> m_model;
    std::unique_ptr<ScreenPatch> m_patch;
};

void MonitoringLoopTest::init()
{
    m_model = std::make_shared<ImageModel>();
    m_model->setScreenshotTimerInterval(0.2);
    m_patch = std::make_unique<ScreenPatch>(patchRect, patchColor);
    QVERIFY(m_patch->showOnScreen());
}

void MonitoringLoopTest::cleanup()
{
    if (const auto &timer = m_model->screenshotTimer())
        timer->invalidate();
    m_model.reset();
    m_patch.reset();
}

void MonitoringLoopTest::select(const QPoint &from, const QPoint &to)
{
    QPointer<OverlayWindow> overlay = new OverlayWindow(QGuiApplication::primaryScreen()->geometry(), m_model);
    overlay->makeKeyAndOrderFront();
    QVERIFY(QTest::qWaitForWindowExposed(overlay));
    OverlayView *view = overlay->overlayView();
    const QPoint origin = overlay->geometry().topLeft();
    QTest::mousePress(view, Qt::LeftButton, {}, from - origin);
    QTest::mouseMove(view, to - origin);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to - origin);
}

void MonitoringLoopTest::referenceShowsTheScreenNotTheOverlay()
{
    select(patchRect.topLeft() + QPoint(20, 20), patchRect.bottomRight() - QPoint(20, 20));
    QTRY_VERIFY(!m_model->goldenImgObj().isNull());
    // Over the overlay the patch would read 30 % darker.
    QVERIFY(isFilledWith(m_model->goldenImgObj(), patchColor));
    QCOMPARE(m_model->goldenImgObj().size(), QSize(patchRect.width() - 41, patchRect.height() - 41));
}

void MonitoringLoopTest::alertsOffTakesOnlyTheReferenceUntilResumed()
{
    m_model->setIsPressedBellButton(false);
    select(patchRect.topLeft() + QPoint(10, 10), patchRect.topLeft() + QPoint(110, 60));
    const std::shared_ptr<Timer> repeating = m_model->screenshotTimer();
    QVERIFY(repeating->repeats());
    QCOMPARE(repeating->fireDate(), Timer::distantFuture());

    // The one-shot timer was replaced in the model, and still fires once.
    QTRY_VERIFY(!m_model->goldenImgObj().isNull());
    QCOMPARE(m_model->screenshotImgObj(), m_model->goldenImgObj());

    QSignalSpy writes(m_model.get(), &ImageModel::objectWillChange);
    QTest::qWait(700);
    QCOMPARE(writes.count(), 0);
    QVERIFY(m_model->liveImgObj().isNull());

    // What the bell does when alerts are turned on.
    repeating->setFireDate(QDateTime::currentDateTimeUtc());
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->liveImgObj().isNull(), 1000);
    QVERIFY(isFilledWith(m_model->liveImgObj(), patchColor));
    QCOMPARE(m_model->screenshotImgBorderColor(), SystemColor::white());
}

void MonitoringLoopTest::changeShowsTheReferenceInRedUntilRestored()
{
    select(patchRect.topLeft() + QPoint(50, 50), patchRect.topLeft() + QPoint(150, 120));
    QTRY_VERIFY(!m_model->liveImgObj().isNull());
    QCOMPARE(m_model->screenshotImgBorderColor(), SystemColor::white());
    const qint64 reference = m_model->goldenImgObj().cacheKey();

    m_patch->setColor(changedColor);
    QTRY_COMPARE(m_model->screenshotImgBorderColor(), SystemColor::red());
    QVERIFY(audioPlayer && audioPlayer->isPlaying());
    QCOMPARE(m_model->screenshotImgObj(), m_model->goldenImgObj());
    QVERIFY(isFilledWith(m_model->screenshotImgObj(), patchColor));
    QTRY_VERIFY(isFilledWith(m_model->liveImgObj(), changedColor));
    // The change stays flagged on every tick; the reference is not refreshed.
    QTest::qWait(500);
    QCOMPARE(m_model->screenshotImgBorderColor(), SystemColor::red());
    QCOMPARE(m_model->goldenImgObj().cacheKey(), reference);

    m_patch->setColor(patchColor);
    QTRY_COMPARE(m_model->screenshotImgBorderColor(), SystemColor::white());
    QVERIFY(isFilledWith(m_model->screenshotImgObj(), patchColor));
    QCOMPARE(m_model->screenshotImgObj(), m_model->liveImgObj());
    QCOMPARE(m_model->goldenImgObj().cacheKey(), reference);
}

void MonitoringLoopTest::failedFirstCaptureShowsTheFailureText()
{
    // Dragged beyond the top-left corner of the only screen.
    select(QPoint(-300, -300), QPoint(-100, -100));
    QCOMPARE(*m_model->screenshotSelectedRect(), (TopLeftRect{-300, -300, 200, 200}));
    QTRY_COMPARE(m_model->screenshotMsgText(), QStringLiteral("Failed to take screenshot of selected area."));
    // Both ticks fail the same way and write nothing else.
    QTest::qWait(500);
    QVERIFY(m_model->screenshotImgObj().isNull());
    QVERIFY(m_model->goldenImgObj().isNull());
    QVERIFY(m_model->liveImgObj().isNull());
    QCOMPARE(m_model->screenshotImgBorderColor(), SystemColor::white());
}

// What a new overlay's drawing does to a watch whose reference capture is
// still due: the capture must not come afterwards and take the new overlay.
void MonitoringLoopTest::endingTheWatchCancelsTheReferenceCaptureStillDue()
{
    select(patchRect.topLeft() + QPoint(10, 10), patchRect.topLeft() + QPoint(110, 60));
    QVERIFY(m_model->goldenImgObj().isNull());
    QSignalSpy writes(m_model.get(), &ImageModel::objectWillChange);
    m_model->screenshotTimer()->invalidate();
    QTest::qWait(400);
    QCOMPARE(writes.count(), 0);
    QVERIFY(m_model->goldenImgObj().isNull());
}

QTEST_MAIN(MonitoringLoopTest)
#include "MonitoringLoopTest.moc"
