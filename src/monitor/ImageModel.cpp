/*
 * Implements the model's setters, each routed through store() so the change announcement comes
 * before the write, and sets the starting values.
 */
#include "monitor/ImageModel.h"

#include "monitor/ScreenshotMessage.h"
#include "platform/SystemColor.h"
#include "platform/Timer.h"

// Starts with the placeholder message, a 1.5 second capture period, the bell on and a white
// border.
ImageModel::ImageModel()
    : m_screenshotMsgText(ScreenshotMessage::placeholder())
    , m_screenshotTimerInterval(1.5)
    , m_isPressedBellButton(true)
    , m_screenshotImgBorderColor(SystemColor::white())
{
}

ImageModel::~ImageModel()
{
    // Invalidating the held timer keeps it from firing for a model that is gone; a model that
    // never got a timer has nothing to stop.
    if (m_screenshotTimer)
        m_screenshotTimer->invalidate();
}

void ImageModel::setScreenshotImgObj(const QImage &image)
{
    store(m_screenshotImgObj, image);
}

void ImageModel::setScreenshotSelectedRect(const std::optional<TopLeftRect> &rect)
{
    store(m_screenshotSelectedRect, rect);
}

void ImageModel::setScreenshotMsgText(const QString &text)
{
    store(m_screenshotMsgText, text);
}

void ImageModel::setScreenshotTimer(std::shared_ptr<Timer> timer)
{
    // Moved in, so the model shares ownership of the timer with whoever else holds it.
    store(m_screenshotTimer, std::move(timer));
}

void ImageModel::setScreenshotTimerInterval(double seconds)
{
    store(m_screenshotTimerInterval, seconds);
}

void ImageModel::setIsPressedBellButton(bool isOn)
{
    store(m_isPressedBellButton, isOn);
}

void ImageModel::toggleIsPressedBellButton()
{
    bool value = m_isPressedBellButton;
    value = !value;
    store(m_isPressedBellButton, value);
}

void ImageModel::setGoldenImgObj(const QImage &image)
{
    store(m_goldenImgObj, image);
}

void ImageModel::setScreenshotImgBorderColor(const std::optional<QColor> &color)
{
    store(m_screenshotImgBorderColor, color);
}

void ImageModel::setLiveImgObj(const QImage &image)
{
    store(m_liveImgObj, image);
}
