#pragma once

#include <QPalette>

class QApplication;

// The application's look: Qt's Fusion style with a dark palette. The main
// window draws white texts and a white preview border, which need a dark
// window behind them whatever the desktop theme is.
class DarkPalette
{
public:
    static QPalette palette();
    static void apply(QApplication &app);
};
