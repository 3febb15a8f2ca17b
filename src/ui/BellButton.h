#pragma once

#include <QAbstractButton>

#include <memory>

class ImageModel;

// The small round blue button beside the preview that turns alerts off and
// on. It acts on the model but does not watch it: its symbol follows its own
// state only.
class BellButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int symbolSize = 14;
    static constexpr int diameter = 24;
    // The button is drawn this far below its place in the layout.
    static constexpr int drawnLower = 8;

    explicit BellButton(std::shared_ptr<ImageModel> imageModel, QWidget *parent = nullptr);

    const std::shared_ptr<ImageModel> &imageModel() const { return m_imageModel; }
    // true while alerts are off.
    bool isPressed() const { return m_isPressed; }
    // Where the circle is drawn, in the button's coordinates.
    QRectF circleRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override;

private:
    void press();
    void describeState();

    std::shared_ptr<ImageModel> m_imageModel;
    bool m_isPressed = false;
};
