#pragma once

#include <QObject>

class QWidget;

// Manages one help window. The controller lives as a child of its window and
// the window deletes itself when closed, so whoever opens help can let go of
// both at once: nothing stays behind after the user closes the window.
class HelpWindowController : public QObject
{
    Q_OBJECT

public:
    // Makes a new help window: 780 x 760 at the top-left corner of the
    // desktop, titled "Tarnwick Help", with a new HelpView as its content.
    // On a smaller screen the window, frame included, keeps within the
    // screen's available area.
    HelpWindowController();
    // Takes charge of `window`; the controller becomes its child.
    explicit HelpWindowController(QWidget *window);

    QWidget *window() const { return m_window; }
    void showWindow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Fits the window into its screen; true once the window manager's frame
    // was known and taken into account.
    bool keepWithinScreen();

    QWidget *m_window;
};
