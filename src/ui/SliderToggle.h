#pragma once

#include "platform/Binding.h"

#include <QAbstractButton>
#include <QString>

#include <functional>

// The "No Sleep Mode" switch with its one-line caption. The on/off value is
// the owner's, reached through a Binding; every change the switch makes is
// written there and then reported once to the change handler (in the
// application, the window's SleepHold) with the new value. The start value is no
// change and reports nothing.
class SliderToggle : public QAbstractButton
{
    Q_OBJECT

public:
    using ChangeHandler = std::function<void(bool)>;

    static constexpr int trackWidth = 38;
    static constexpr int trackHeight = 22;

    // onText and offText are shown as given, untranslated.
    SliderToggle(Binding<bool> isOn, QString onText, QString offText, ChangeHandler onChange,
                 QWidget *parent = nullptr);

    bool isOn() const { return m_isOn.get(); }
    // Writes the owner's value; a change repaints and calls the handler.
    void setIsOn(bool isOn);

    const QString &onText() const { return m_onText; }
    const QString &offText() const { return m_offText; }
    const QString &caption() const { return isOn() ? m_onText : m_offText; }
    QColor captionColor() const;

    // Both in the switch's coordinates: the label with the switch, and the
    // caption under them.
    QRectF rowRect() const;
    QRectF captionRect() const;
    QRectF trackRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override;
    void nextCheckState() override;
    void changeEvent(QEvent *event) override;

private:
    void followCheckedState(bool checked);
    void describeState();
    QFont captionFont() const;
    QSizeF rowSize() const;
    qreal captionWidth() const;
    void paintRow(QPainter &painter, const QRectF &row);
    void paintTrack(QPainter &painter, const QRectF &track);

    Binding<bool> m_isOn;
    QString m_onText;
    QString m_offText;
    ChangeHandler m_onChange;
    bool m_writingCheckedState = false;
};
