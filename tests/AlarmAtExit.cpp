// Sounds the alarm and quits the application while it still plays, as a user
// closing the window during an alarm does.
#include "monitor/AlarmSound.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    playDogSound();
    QTimer::singleShot(300, &app, &QCoreApplication::quit);
    return app.exec();
}
