#include "monitor/AlarmSound.h"
#include "platform/AudioPlayer.h"

#include "StandardOutputCapture.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QTest>

// Run with PULSE_SERVER pointing nowhere: a desktop without a sound server.
class AlarmSoundWithoutServerTest : public QObject
{
    Q_OBJECT

private slots:
    void alarmIsSilentAndPrintsNothing();
};

void AlarmSoundWithoutServerTest::alarmIsSilentAndPrintsNothing()
{
    // Asked first, outside the capture: Qt warns once that it cannot connect.
    QVERIFY(QMediaDevices::defaultAudioOutput().isNull());

    StandardOutputCapture output;
    playDogSound();
    QCOMPARE(output.text(), QByteArray());

    // The clip still decodes, so the player is made and kept; it just cannot play.
    QVERIFY(audioPlayer);
    QVERIFY(!audioPlayer->isPlaying());
    QCOMPARE(audioPlayer->numberOfLoops(), 1);
    QVERIFY(!audioPlayer->play());
}

QTEST_MAIN(AlarmSoundWithoutServerTest)
#include "AlarmSoundWithoutServerTest.moc"
