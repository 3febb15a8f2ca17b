#include "monitor/AlarmSound.h"

#include "platform/AppResources.h"
#include "platform/AudioPlayer.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>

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
    audioPlayer->play();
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
