#pragma once

#include "ui/DarkPalette.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

// What the widget tests share: the application's own look, and a widget
// shown as a window of its own.
namespace WidgetFixture {

// The application's style and palette. Applied before any widget is made:
// the style's metrics size the widgets.
inline void useApplicationLook()
{
    DarkPalette::apply(*qApp);
}

// Shows `widget` and waits until the server has put it on the screen; false
// when it never did.
[[nodiscard]] inline bool showAndWait(QWidget &widget)
{
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

} // namespace WidgetFixture
