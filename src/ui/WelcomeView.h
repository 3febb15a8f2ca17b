#pragma once

#include "monitor/SleepHold.h"
#include "ui/SliderToggle.h"

#include <QWidget>

#include <memory>

class BellButton;
class BlueButton;
class ImageModel;
class ImageView;

// The content of a main window: the bell and the preview in one row, a
// divider, then "Select watch bounds" and the "No Sleep Mode" switch. It owns
// the window's model and the switch state.
class WelcomeView : public QWidget
{
    Q_OBJECT

public:
    // The switch keeps the display awake through this view's own SleepHold.
    explicit WelcomeView(QWidget *parent = nullptr)
        : WelcomeView([this](bool enable) { m_sleepHold.preventSleep(enable); }, parent)
    {
    }
    // sleepHandler receives every change of the switch instead.
    explicit WelcomeView(SliderToggle::ChangeHandler sleepHandler, QWidget *parent = nullptr);
    ~WelcomeView() override;

    const std::shared_ptr<ImageModel> &mainFocusImageModel() const { return m_mainFocusImageModel; }

    // Opens a selection overlay over the main screen; keeps no reference to it.
    void selectDisplaySectorAndMakeScreenshot();

    BellButton *bellButton() const { return m_bellButton; }
    ImageView *imageView() const { return m_imageView; }
    BlueButton *selectButton() const { return m_selectButton; }
    SliderToggle *sliderToggle() const { return m_sliderToggle; }
    QWidget *divider() const { return m_divider; }
    // What the switch holds; released at the latest when the view goes.
    SleepHold &sleepHold() { return m_sleepHold; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();

    std::shared_ptr<ImageModel> m_mainFocusImageModel;
    bool m_isOn = false;
    SleepHold m_sleepHold;
    BellButton *m_bellButton;
    ImageView *m_imageView;
    BlueButton *m_selectButton;
    QWidget *m_divider;
    SliderToggle *m_sliderToggle;
};
