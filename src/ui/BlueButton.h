#pragma once

#include <QPushButton>

// The look of the main window's "Select watch bounds" button: the label in
// white on a plate of the accent colour with rounded corners. Pressed, it
// looks exactly as released.
class BlueButton : public QPushButton
{
    Q_OBJECT

public:
    static constexpr int padding = 10;
    static constexpr int extraTrailingPadding = 1;
    static constexpr qreal cornerRadius = 8;

    explicit BlueButton(const QString &text, QWidget *parent = nullptr);

    // The label's place inside the plate, with the padding of every edge.
    QRect labelRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
