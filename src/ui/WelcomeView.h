#pragma once

#include <QWidget>

#include <memory>

class ImageModel;

// The content of a main window: the bell and the preview in one row, a
// divider, then "Select watch bounds" and the "No Sleep Mode" switch. It owns
// the window's model and the switch state.
class WelcomeView : public QWidget
{
    Q_OBJECT

public:
    explicit WelcomeView(QWidget *parent = nullptr);
    ~WelcomeView() override;

    const std::shared_ptr<ImageModel> &mainFocusImageModel() const { return m_mainFocusImageModel; }

    // Opens a selection overlay over the main screen; keeps no reference to it.
    void selectDisplaySectorAndMakeScreenshot();

private:
    std::shared_ptr<ImageModel> m_mainFocusImageModel;
    bool m_isOn = false;
};
