#pragma once

#include "platform/TopLeftRect.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class Timer;

// The shared state of one main window: the watched rectangle, the captures,
// the reference capture, the status text, the capture timer and its period,
// the alert state and the border colour.
//
// The model makes no decisions. Its one behaviour: every write of a field
// emits objectWillChange() first and stores the value afterwards, with no
// comparison against the old value. An observer that reads the field inside
// the announcement still sees the old value.
//
// An image field that holds a null QImage holds no image.
//
// A watch belongs to its window: the capture timers hold the model only
// weakly, so the model goes with the last of its window's views, and its
// destructor invalidates the capture timer it holds (which cancels a
// reference capture still due). Nothing keeps capturing for a window that
// has gone.
class ImageModel : public QObject
{
    Q_OBJECT

public:
    ImageModel();
    ~ImageModel() override;

    const QImage &screenshotImgObj() const { return m_screenshotImgObj; }
    void setScreenshotImgObj(const QImage &image);

    const std::optional<TopLeftRect> &screenshotSelectedRect() const { return m_screenshotSelectedRect; }
    void setScreenshotSelectedRect(const std::optional<TopLeftRect> &rect);

    const QString &screenshotMsgText() const { return m_screenshotMsgText; }
    void setScreenshotMsgText(const QString &text);

    const std::shared_ptr<Timer> &screenshotTimer() const { return m_screenshotTimer; }
    // Storing a timer neither schedules it nor invalidates the one replaced.
    void setScreenshotTimer(std::shared_ptr<Timer> timer);

    double screenshotTimerInterval() const { return m_screenshotTimerInterval; }
    void setScreenshotTimerInterval(double seconds);

    bool isPressedBellButton() const { return m_isPressedBellButton; }
    void setIsPressedBellButton(bool isOn);
    // The in-place toggle of the bell flag: one announced store.
    void toggleIsPressedBellButton();

    const QImage &goldenImgObj() const { return m_goldenImgObj; }
    void setGoldenImgObj(const QImage &image);

    const std::optional<QColor> &screenshotImgBorderColor() const { return m_screenshotImgBorderColor; }
    void setScreenshotImgBorderColor(const std::optional<QColor> &color);

    const QImage &liveImgObj() const { return m_liveImgObj; }
    void setLiveImgObj(const QImage &image);

signals:
    void objectWillChange();

private:
    template<typename Field, typename Value>
    void store(Field &field, Value &&value)
    {
        emit objectWillChange();
        field = std::forward<Value>(value);
    }

    QImage m_screenshotImgObj;
    std::optional<TopLeftRect> m_screenshotSelectedRect;
    QString m_screenshotMsgText;
    std::shared_ptr<Timer> m_screenshotTimer;
    double m_screenshotTimerInterval;
    bool m_isPressedBellButton;
    QImage m_goldenImgObj;
    std::optional<QColor> m_screenshotImgBorderColor;
    QImage m_liveImgObj;
};
