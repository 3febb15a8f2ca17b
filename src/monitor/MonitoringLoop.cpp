#include "monitor/MonitoringLoop.h"

#include "monitor/AlarmSound.h"
#include "monitor/ImageDiff.h"
#include "monitor/ImageModel.h"
#include "monitor/ScreenshotMessage.h"
#include "platform/Screen.h"
#include "platform/ScreenGrabber.h"
#include "platform/SystemColor.h"
#include "platform/Timer.h"

#include <optional>

namespace {

constexpr double referenceCaptureDelay = 0.1;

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

} // namespace

void startMonitoring(const std::shared_ptr<ImageModel> &imageModel, const TopLeftRect &selection)
{
    imageModel->setScreenshotSelectedRect(selection);
    if (const std::shared_ptr<Timer> &previous = imageModel->screenshotTimer())
        previous->invalidate();
    imageModel->setGoldenImgObj(QImage());

    // Keeps its shared-memory buffer across every capture of this run.
    std::shared_ptr<ScreenGrabber> grabber = ScreenGrabber::create();
    imageModel->setScreenshotTimer(
        Timer::scheduledTimer(referenceCaptureDelay, false, [imageModel, grabber](Timer &) {
            referenceCaptureTick(*imageModel, *grabber);
        }));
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
