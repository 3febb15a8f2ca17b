/*
 * Builds a dark palette from a few fixed greys, one blue accent and a red for BrightText. apply()
 * installs it on the application together with the Fusion style.
 */
#include "ui/DarkPalette.h"

#include <QApplication>
#include <QStyleFactory>

QPalette DarkPalette::palette()
{
    const QColor window(40, 40, 42);
    const QColor base(28, 28, 30);
    const QColor text(Qt::white);
    const QColor dimmed(128, 128, 132);
    const QColor accent(10, 132, 255);

    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, dimmed);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(58, 58, 60));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(255, 69, 58));
    p.setColor(QPalette::Light, QColor(88, 88, 92));
    p.setColor(QPalette::Midlight, QColor(70, 70, 74));
    p.setColor(QPalette::Mid, QColor(72, 72, 76));
    p.setColor(QPalette::Dark, QColor(20, 20, 22));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, text);
    p.setColor(QPalette::Link, accent.lighter(120));
    p.setColor(QPalette::LinkVisited, accent.lighter(140));

    // Disabled text of every kind falls to the dimmed grey, so greyed-out controls stand apart
    // from live ones on the dark window.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, dimmed);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(70, 70, 74));
    return p;
}

void DarkPalette::apply(QApplication &app)
{
    // The style goes first: switching the application style sets the palette back to its initial
    // colours, which would undo a palette set before it.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(palette());
}
