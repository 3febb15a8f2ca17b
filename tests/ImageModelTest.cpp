/*
 * Checks ImageModel's fields and its change signal. Every setter emits objectWillChange once
 * before storing, so an observer reacting to the signal still reads the old value. A table with
 * one row per field pairs a write with a check that tells whether the field still holds its
 * initial value, and one test runs every row. Further tests pin down the initial values, confirm
 * that construction emits nothing, that writing an equal value still emits, that each bell toggle
 * emits once, and that replacing the timer does not stop the old one.
 */
#include "monitor/ImageModel.h"
#include "platform/SystemColor.h"
#include "platform/Timer.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using ModelWrite = std::function<void(ImageModel &)>;
using ModelCheck = std::function<bool(const ImageModel &)>;

class ImageModelTest : public QObject
{
    Q_OBJECT

private slots:
    void startsWithItsInitialValues();
    void creationAnnouncesNothing();
    void everyWriteIsAnnouncedBeforeTheStore_data();
    void everyWriteIsAnnouncedBeforeTheStore();
    void equalValuesAreAnnouncedToo();
    void bellToggleIsOneAnnouncedStore();
    void replacingTheTimerLeavesTheOldOneScheduled();
};

void ImageModelTest::startsWithItsInitialValues()
{
    ImageModel model;
    QVERIFY(model.screenshotImgObj().isNull());
    QVERIFY(!model.screenshotSelectedRect().has_value());
    QCOMPARE(model.screenshotMsgText(), QStringLiteral("Screenshot will appear here"));
    QVERIFY(!model.screenshotTimer());
    QCOMPARE(model.screenshotTimerInterval(), 1.5);
    QCOMPARE(model.isPressedBellButton(), true);
    QVERIFY(model.goldenImgObj().isNull());
    // The border colour is optional; it starts present and white, not empty.
    QCOMPARE(model.screenshotImgBorderColor(), std::optional<QColor>(SystemColor::white()));
    QVERIFY(model.liveImgObj().isNull());
}

void ImageModelTest::creationAnnouncesNothing()
{
    // The observer can only connect after construction, so check that nothing
    // is queued either: the first announcement comes with the first write.
    ImageModel model;
    QSignalSpy spy(&model, &ImageModel::objectWillChange);
    // processEvents delivers anything queued, so a deferred emission from construction would be
    // counted here.
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 0);
    model.setScreenshotMsgText(QStringLiteral("x"));
    QCOMPARE(spy.count(), 1);
}

void ImageModelTest::everyWriteIsAnnouncedBeforeTheStore_data()
{
    QTest::addColumn<ModelWrite>("write");
    QTest::addColumn<ModelCheck>("stillInitial");

    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);

    QTest::newRow("screenshotImgObj")
        << ModelWrite([image](ImageModel &m) { m.setScreenshotImgObj(image); })
        << ModelCheck([](const ImageModel &m) { return m.screenshotImgObj().isNull(); });
    QTest::newRow("screenshotSelectedRect")
        << ModelWrite([](ImageModel &m) { m.setScreenshotSelectedRect(TopLeftRect{1, 2, 3, 4}); })
        << ModelCheck([](const ImageModel &m) { return !m.screenshotSelectedRect(); });
    QTest::newRow("screenshotMsgText")
        << ModelWrite([](ImageModel &m) { m.setScreenshotMsgText(QStringLiteral("other")); })
        << ModelCheck([](const ImageModel &m) { return m.screenshotMsgText() == QLatin1String("Screenshot will appear here"); });
    // The timer is invalidated right after being stored so nothing fires later; the check only
    // needs the model's pointer to be non-null.
    QTest::newRow("screenshotTimer")
        << ModelWrite([](ImageModel &m) {
               auto timer = Timer::scheduledTimer(60, false, [](Timer &) {});
               m.setScreenshotTimer(timer);
               timer->invalidate();
           })
        << ModelCheck([](const ImageModel &m) { return !m.screenshotTimer(); });
    QTest::newRow("screenshotTimerInterval")
        << ModelWrite([](ImageModel &m) { m.setScreenshotTimerInterval(3); })
        << ModelCheck([](const ImageModel &m) { return m.screenshotTimerInterval() == 1.5; });
    QTest::newRow("isPressedBellButton")
        << ModelWrite([](ImageModel &m) { m.setIsPressedBellButton(false); })
        << ModelCheck([](const ImageModel &m) { return m.isPressedBellButton(); });
    QTest::newRow("goldenImgObj")
        << ModelWrite([image](ImageModel &m) { m.setGoldenImgObj(image); })
        << ModelCheck([](const ImageModel &m) { return m.goldenImgObj().isNull(); });
    QTest::newRow("screenshotImgBorderColor")
        << ModelWrite([](ImageModel &m) { m.setScreenshotImgBorderColor(SystemColor::red()); })
        << ModelCheck([](const ImageModel &m) { return m.screenshotImgBorderColor() == SystemColor::white(); });
    QTest::newRow("liveImgObj")
        << ModelWrite([image](ImageModel &m) { m.setLiveImgObj(image); })
        << ModelCheck([](const ImageModel &m) { return m.liveImgObj().isNull(); });
}

void ImageModelTest::everyWriteIsAnnouncedBeforeTheStore()
{
    QFETCH(ModelWrite, write);
    QFETCH(ModelCheck, stillInitial);

    ImageModel model;
    int announcements = 0;
    bool sawOldValue = false;
    // Both objects live in this thread, so the slot runs directly inside the emit and sees the
    // model in the middle of the write.
    connect(&model, &ImageModel::objectWillChange, this, [&] {
        ++announcements;
        // Records whether the field still held its initial value when the signal was emitted.
        sawOldValue = stillInitial(model);
    });

    write(model);

    QCOMPARE(announcements, 1);
    QVERIFY2(sawOldValue, "the observer saw the new value during the announcement");
    // Once the write has returned, the field must hold the new value.
    QVERIFY2(!stillInitial(model), "the value was not stored");
}

void ImageModelTest::equalValuesAreAnnouncedToo()
{
    ImageModel model;
    QSignalSpy spy(&model, &ImageModel::objectWillChange);
    // Writing the value the field already holds still emits every time, so no equality check
    // suppresses the signal.
    model.setScreenshotImgBorderColor(SystemColor::white());
    model.setScreenshotImgBorderColor(SystemColor::white());
    QCOMPARE(spy.count(), 2);
}

void ImageModelTest::bellToggleIsOneAnnouncedStore()
{
    ImageModel model;
    QList<bool> seenDuringAnnouncement;
    connect(&model, &ImageModel::objectWillChange, this,
            [&] { seenDuringAnnouncement << model.isPressedBellButton(); });

    model.toggleIsPressedBellButton();
    QCOMPARE(model.isPressedBellButton(), false);
    model.toggleIsPressedBellButton();
    QCOMPARE(model.isPressedBellButton(), true);

    QCOMPARE(seenDuringAnnouncement, (QList<bool>{true, false}));
}

void ImageModelTest::replacingTheTimerLeavesTheOldOneScheduled()
{
    ImageModel model;
    int oneShotFirings = 0;
    // false makes this timer fire once; the true below makes a repeating one.
    model.setScreenshotTimer(Timer::scheduledTimer(0.01, false, [&](Timer &) { ++oneShotFirings; }));
    auto repeating = Timer::scheduledTimer(60, true, [](Timer &) {});
    model.setScreenshotTimer(repeating);

    // The replaced timer still fires exactly once; the 50 ms wait confirms it does not fire again,
    // and the model now holds the repeating timer.
    QTRY_COMPARE(oneShotFirings, 1);
    QTest::qWait(50);
    QCOMPARE(oneShotFirings, 1);
    QCOMPARE(model.screenshotTimer(), repeating);
    // Stops the repeating timer, which would otherwise stay scheduled after the test.
    repeating->invalidate();
}

QTEST_GUILESS_MAIN(ImageModelTest)
#include "ImageModelTest.moc"
