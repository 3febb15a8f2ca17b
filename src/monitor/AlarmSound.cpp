#include "monitor/AlarmSound.h"

#include "platform/AppResources.h"
#include "platform/AudioPlayer.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

std::unique_ptr<AudioPlayer> audioPlayer;

namespace {

void printLine(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

void endAlarm()
{
    audioPlayer.reset();
}

// The bark stops the moment the application quits. And a playing player's
// stream lives in Qt Multimedia's connection to the sound server, which is
// gone by the time globals are destroyed after main(): releasing the player
// then crashes. So the alarm also ends with the application object, for the
// ways out that never pass through quit().
void endAlarmWithApplication()
{
    // Any kind of application object: tools and tests run this without widgets.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, endAlarm);
    qAddPostRoutine(endAlarm);
}

// Qt's xcb plugin calls exit() when the X server goes, which passes neither
// through quit() nor the application object's destructor; and exit() tears
// down Qt Multimedia's connection to the sound server before it destroys
// audioPlayer, whose player then stops a stream on a connection that is gone.
// Functions registered with atexit() run before the objects that were made
// before the registration are destroyed: registered once a player has played
// (so after that connection was made), ending the alarm comes first.
void endAlarmBeforeSoundConnectionAtExit()
{
    static bool registered = false;
    if (!registered)
        registered = std::atexit(endAlarm) == 0;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(endAlarmWithApplication)

void playSound(const QString &sound, const QString &type)
{
    const QString path = AppResources::pathForResource(sound, type);
    if (path.isEmpty())
        return;

    QString error;
    std::unique_ptr<AudioPlayer> player = AudioPlayer::fromFile(path, &error);
    if (!player) {
        printLine(QStringLiteral("Error initializing audio player: ") + error);
        return;
    }
    audioPlayer = std::move(player);
    if (audioPlayer->play())
        endAlarmBeforeSoundConnectionAtExit();
}

void playDogSound()
{
    playSound(QStringLiteral("barks_with_echo_spg"), QStringLiteral("mp3"));
    if (audioPlayer)
        audioPlayer->setNumberOfLoops(1);
}

void playSystemNotificationSound()
{
    QApplication::beep();
}
