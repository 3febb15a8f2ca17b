// Renders a freshly opened main window, as the application shows it, into a
// PNG file: the picture of the help window is made from it.
#include "app/MainWindow.h"
#include "app/Tarnwick_0_5App.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QPixmap>
#include <QThread>
#include <QWindow>

#include <cstdio>

namespace {

// Lets the event loop run for `milliseconds`, or until `done` holds.
template<typename Condition>
bool runEventsUntil(Condition done, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return done();
}

// The window has the help window's background colour; an outline keeps the
// picture from melting into it.
QPixmap outlined(QPixmap picture, const QColor &colour)
{
    QPainter painter(&picture);
    QPen pen(colour);
    pen.setWidth(1);
    pen.setCosmetic(false);
    painter.setPen(pen);
    const QSizeF size = picture.deviceIndependentSize();
    painter.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    return picture;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", qPrintable(arguments.first()));
        return 2;
    }
    Tarnwick_0_5App::setUp(app);
    MainWindow window;
    window.show();
    if (!runEventsUntil([&window] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 5000)) {
        std::fprintf(stderr, "the main window was never shown\n");
        return 1;
    }
    runEventsUntil([] { return false; }, 300);
    if (!outlined(window.grab(), window.palette().color(QPalette::Light)).save(arguments.at(1))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    return 0;
}
