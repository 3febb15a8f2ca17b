#pragma once

#include <QWidget>

// The fixed instructions of the help window: a title, what the application
// is for, the steps of a monitoring run, thanks, a picture of the main window
// and the support address. Every text is a translation key shown as written
// where no translation exists.
class HelpView : public QWidget
{
    Q_OBJECT

public:
    explicit HelpView(QWidget *parent = nullptr);

    // Width of the picture in logical pixels, whatever the window's width.
    static constexpr int imageWidth = 250;
};
