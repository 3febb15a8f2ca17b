#include "monitor/MonitoringLoop.h"

#include "monitor/AlarmSound.h"
#include "monitor/AreaSettleWatch.h"
#include "monitor/ImageDiff.h"
#include "monitor/ImageModel.h"
#include "platform/Screen.h"
#include "platform/ScreenGrabber.h"
#include "platform/SystemColor.h"
#include "platform/Timer.h"

#include <algorithm>
#include <optional>

namespace {

constexpr double referenceCaptureDelay = 0.1;
// The reference is taken this long before the first repeating capture at the
// latest, even if the area has not settled by then.
constexpr double referenceLeadOnFirstTick = 0.2;

double referenceCaptureDeadline(double interval)
{
    return std::max(referenceCaptureDelay, interval - referenceLeadOnFirstTick);
}

// A null image when there is no screen at all (nothing to read, nothing to
// report); nothing when the tick must end here.
std::optional<QImage> capture(ImageModel &imageModel, ScreenGrabber &grabber)
{
    if (!Screen::main())
        return QImage();
    const std::optional<TopLeftRect> &rect = imageModel.screenshotSelectedRect();
    if (!rect)
        return std::nullopt;
    try {
        return Screen::screenshot(*rect, grabber);
    } catch (...) {
        imageModel.setScreenshotMsgText(QStringLiteral("Failed to take screenshot of selected area."));
        return std::nullopt;
    }
}

void seedReference(ImageModel &imageModel)
{
    if (imageModel.goldenImgObj().isNull())
        imageModel.setGoldenImgObj(imageModel.screenshotImgObj());
}

// The one-shot timer of the reference capture. The windows uncovered by the
// overlay repaint at their own pace, so it is set for the latest moment that
// leaves the first repeating capture on time, and brought forward to the
// moment the selected area settles.
std::shared_ptr<Timer> scheduleReferenceCapture(const std::shared_ptr<ImageModel> &imageModel,
                                                const TopLeftRect &selection,
                                                const std::shared_ptr<ScreenGrabber> &grabber)
{
    auto settleWatch = std::make_shared<std::unique_ptr<AreaSettleWatch>>();
    std::shared_ptr<Timer> timer =
        Timer::scheduledTimer(referenceCaptureDeadline(imageModel->screenshotTimerInterval()), false,
                              [imageModel, grabber, settleWatch](Timer &) {
                                  settleWatch->reset();
                                  referenceCaptureTick(*imageModel, *grabber);
                              });
    // The timer owns the watch through its block, so stopping the timer
    // stops the watch; the watch only holds the timer weakly.
    *settleWatch = std::make_unique<AreaSettleWatch>(selection, grabber, [weakTimer = std::weak_ptr(timer)] {
        if (const std::shared_ptr<Timer> timer = weakTimer.lock())
            timer->setFireDate(QDateTime::currentDateTimeUtc());
    });
    return timer;
}

} // namespace

void startMonitoring(const std::shared_ptr<ImageModel> &imageModel, const TopLeftRect &selection)
{
    imageModel->setScreenshotSelectedRect(selection);
    if (const std::shared_ptr<Timer> &previous = imageModel->screenshotTimer())
        previous->invalidate();
    imageModel->setGoldenImgObj(QImage());

    // Keeps its shared-memory buffer across every capture of this run.
    std::shared_ptr<ScreenGrabber> grabber = ScreenGrabber::create();
    imageModel->setScreenshotTimer(scheduleReferenceCapture(imageModel, selection, grabber));
    imageModel->setScreenshotTimer(Timer::scheduledTimer(
        imageModel->screenshotTimerInterval(), true,
        [imageModel, grabber](Timer &) { monitorTick(*imageModel, *grabber); }));
    if (!imageModel->isPressedBellButton())
        imageModel->screenshotTimer()->setFireDate(Timer::distantFuture());
}

void referenceCaptureTick(ImageModel &imageModel, ScreenGrabber &grabber)
{
    const std::optional<QImage> image = capture(imageModel, grabber);
    if (!image)
        return;
    imageModel.setScreenshotImgObj(*image);
    seedReference(imageModel);
}

void monitorTick(ImageModel &imageModel, ScreenGrabber &grabber)
{
    const std::optional<QImage> image = capture(imageModel, grabber);
    if (!image)
        return;
    imageModel.setScreenshotImgObj(*image);
    imageModel.setLiveImgObj(*image);
    seedReference(imageModel);

    if (didScreenshotChange(imageModel.goldenImgObj(), imageModel.screenshotImgObj())) {
        imageModel.setScreenshotImgObj(imageModel.goldenImgObj());
        imageModel.setScreenshotImgBorderColor(SystemColor::red());
        playDogSound();
    } else {
        imageModel.setScreenshotImgBorderColor(SystemColor::white());
    }
}
