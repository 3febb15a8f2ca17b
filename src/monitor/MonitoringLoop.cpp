#include "monitor/MonitoringLoop.h"

#include "monitor/AlarmSound.h"
#include "monitor/AreaSettleWatch.h"
#include "monitor/ImageDiff.h"
#include "monitor/ImageModel.h"
#include "monitor/ScreenshotMessage.h"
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
    QImage image;
    try {
        image = Screen::screenshot(*rect, grabber);
    } catch (...) {
        imageModel.setScreenshotMsgText(ScreenshotMessage::captureFailed());
        return std::nullopt;
    }
    // The failure text tells the preview that captures fail; once one works
    // again it must stop saying so.
    if (imageModel.screenshotMsgText() != ScreenshotMessage::placeholder())
        imageModel.setScreenshotMsgText(ScreenshotMessage::placeholder());
    return image;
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
std::shared_ptr<Timer> scheduleReferenceCapture(const std::weak_ptr<ImageModel> &model, double interval,
                                                const TopLeftRect &selection,
                                                const std::shared_ptr<ScreenGrabber> &grabber)
{
    auto settleWatch = std::make_shared<std::unique_ptr<AreaSettleWatch>>();
    std::shared_ptr<Timer> timer =
        Timer::scheduledTimer(referenceCaptureDeadline(interval), false, [model, grabber, settleWatch](Timer &) {
            settleWatch->reset();
            if (const std::shared_ptr<ImageModel> watched = model.lock())
                referenceCaptureTick(*watched, *grabber);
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
    // Weakly: the model holds the repeating timer, and a timer that held the
    // model would keep both, and the watch, alive after the window went.
    const std::weak_ptr<ImageModel> model = imageModel;
    const std::shared_ptr<Timer> referenceTimer =
        scheduleReferenceCapture(model, imageModel->screenshotTimerInterval(), selection, grabber);
    imageModel->setScreenshotTimer(referenceTimer);
    imageModel->setScreenshotTimer(
        Timer::scheduledTimer(imageModel->screenshotTimerInterval(), true, [model, grabber](Timer &) {
            if (const std::shared_ptr<ImageModel> watched = model.lock())
                monitorTick(*watched, *grabber);
        }));
    // The model keeps only the repeating timer; whatever ends it (a new
    // selection, a new overlay, the window's end) cancels the reference
    // capture, and with it the settle watch, too.
    imageModel->screenshotTimer()->addDependent(referenceTimer);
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
