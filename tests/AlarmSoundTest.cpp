/*
 * Tests the global alarm player by playing into a PulseAudio null sink and recording its monitor
 * with parec, then measuring the recording with sox. Test clips are written with libsndfile.
 * initTestCase measures the real clip's length, which later tests use as the unit for their length
 * windows. The tests check that an alarm plays its clip twice and that a new alarm replaces the
 * running player. They also check that destroying a player silences it, that failed loads leave
 * the earlier player alone, that other formats keep pitch and length, and that quitting mid-alarm
 * exits normally.
 */
#include "monitor/AlarmSound.h"
#include "platform/AppResources.h"
#include "platform/AudioPlayer.h"

#include "StandardOutputCapture.h"

#include <QAudioDevice>
#include <QDir>
#include <QMediaDevices>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <cmath>
#include <vector>

namespace {

// Looked up with the "mp3" extension; the failure test writes its replacement under this same
// name.
constexpr auto alarmName = "barks_with_echo_spg";

// Records what the default null sink plays, from its monitor, and measures the
// part between the first and the last audible sample. The monitor misses the
// first 0.1-0.3 s of a stream, so lengths are only ever checked roughly.
class SinkRecording
{
public:
    // Fields stay 0 when sox reports nothing, as for a recording that is silent throughout.
    struct Sound
    {
        double seconds = 0;
        double rmsAmplitude = 0;
        double roughFrequency = 0;
    };

    // Blocks until audio flows; the QTRY macro fails the test after 5 s if it never does.
    SinkRecording()
    {
        m_parec.start(QStringLiteral("parec"),
                      {QStringLiteral("-d"), QStringLiteral("alarm_sink.monitor"),
                       // parec's default fragments hold seconds, which a stop
                       // would throw away.
                       QStringLiteral("--latency-msec=20"), QStringLiteral("--file-format=wav"),
                       path()});
        // The monitor delivers silence all the time; once bytes beyond the
        // header arrive, the recording runs.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path()).size() > 4096, 5000);
    }

    ~SinkRecording() { stop(); }

    // Safe to call twice: sound() and the destructor both call it. terminate lets parec finish the
    // file, and the wait gives it up to 5 s.
    void stop()
    {
        if (m_parec.state() == QProcess::NotRunning)
            return;
        m_parec.terminate();
        m_parec.waitForFinished(5000);
    }

    Sound sound()
    {
        // The WAV must be complete before sox reads it.
        stop();
        // Mixes the channels to one (the rough frequency counts zero
        // crossings of a single channel) and trims the silence before and
        // after, then lets sox measure the rest.
        const QStringList trimSilence = {"remix", "-", "silence", "1", "0.01", "1%", "reverse",
                                         "silence", "1", "0.01", "1%", "reverse"};
        QProcess sox;
        // "-n" discards the audio output; stat prints its figures to standard error, which is why
        // stderr is read below.
        sox.start(QStringLiteral("sox"), QStringList{path(), "-n"} + trimSilence + QStringList{"stat"});
        sox.waitForFinished(10000);
        const QString stat = QString::fromLocal8Bit(sox.readAllStandardError());
        return {field(stat, "Length \\(seconds\\)"), field(stat, "RMS\\s+amplitude"),
                field(stat, "Rough\\s+frequency")};
    }

private:
    QString path() const { return m_dir.filePath(QStringLiteral("sink.wav")); }

    // Takes the first non-space token after "name:". The names are regex fragments, hence the
    // escaped parentheses. A missing field gives an empty capture, which converts to 0.
    static double field(const QString &stat, const char *name)
    {
        const QRegularExpression pattern(QString::fromLatin1(name) + ":\\s*(\\S+)");
        return pattern.match(stat).captured(1).toDouble();
    }

    QTemporaryDir m_dir;
    QProcess m_parec;
};

// Points every resource lookup at a directory of the test's own while it lives.
class ResourcesReplacedBy
{
public:
    // Saves the current search paths first so that the destructor can put them back; only
    // `directory` is searched in between.
    explicit ResourcesReplacedBy(const QString &directory)
        : m_saved(QDir::searchPaths(AppResources::searchPathPrefix))
    {
        QDir::setSearchPaths(AppResources::searchPathPrefix, {directory});
    }
    ~ResourcesReplacedBy() { QDir::setSearchPaths(AppResources::searchPathPrefix, m_saved); }

private:
    const QStringList m_saved;
};

// A sine tone as a sound file: `seconds` long at `hz`, the same in every channel.
void writeTone(const QString &path, int channels, int sampleRate, int format, double seconds, double hz)
{
    // The struct is zeroed; for writing, sf_open needs channels, rate and format filled in.
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = format;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    QVERIFY2(file, sf_strerror(nullptr));
    // For example, 1.0 s at 8000 Hz is 8000 frames. Each frame's sample, at amplitude 0.5, is
    // repeated once per channel, which interleaves the channels.
    const auto frames = sf_count_t(seconds * sampleRate);
    std::vector<float> samples;
    for (sf_count_t f = 0; f < frames; ++f)
        samples.insert(samples.end(), size_t(channels), float(0.5 * std::sin(2 * M_PI * hz * double(f) / sampleRate)));
    // sf_writef_float counts frames, not samples, so the result must equal `frames`.
    QCOMPARE(sf_writef_float(file, samples.data(), frames), frames);
    sf_close(file);
}

QByteArray wavHeaderOnly()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tone.wav"));
    writeTone(path, 1, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.1, 440);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    // Only the first 12 bytes: the file starts as a WAV but breaks off before any audio.
    return file.read(12);
}

} // namespace

class AlarmSoundTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void alarmSoundsTheClipTwice();
    void secondAlarmStartsTheClipAgain();
    void destroyingThePlayerStopsItsSound();
    void alarmThatCannotPlayKeepsTheEarlierPlayer_data();
    void alarmThatCannotPlayKeepsTheEarlierPlayer();
    void clipsOfOtherFormatsKeepTheirPitchAndLength_data();
    void clipsOfOtherFormatsKeepTheirPitchAndLength();
    void quittingDuringAnAlarmExitsCleanly();

private:
    double m_clipSeconds = 0;
};

void AlarmSoundTest::initTestCase()
{
    QVERIFY2(!QMediaDevices::defaultAudioOutput().isNull(),
             "no audio output: run through scripts/test, which starts a PulseAudio null sink");
    const QString path = AppResources::findResource(alarmName, "mp3");
    QVERIFY2(!path.isEmpty(), "the alarm clip is not among the application's resources");
    QString error;
    const auto player = AudioPlayer::fromFile(path, &error);
    QVERIFY2(player, qPrintable(error));
    // Later windows scale with this length; the 0.8–2.0 s bounds keep them meaningful.
    m_clipSeconds = player->duration();
    QVERIFY(m_clipSeconds > 0.8 && m_clipSeconds < 2.0);
}

void AlarmSoundTest::alarmSoundsTheClipTwice()
{
    SinkRecording recording;
    playDogSound();
    QVERIFY(audioPlayer);
    // One loop means the clip sounds twice, matching the loops + 1 used in the format test.
    QCOMPARE(audioPlayer->numberOfLoops(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!audioPlayer->isPlaying(), 5000);

    const SinkRecording::Sound sound = recording.sound();
    QVERIFY2(sound.rmsAmplitude > 0.02, qPrintable(QString::number(sound.rmsAmplitude)));
    // The window is 1.5–2.2 clip lengths; for a 1.2 s clip that is 1.8–2.64 s. The low side allows
    // for the start the monitor misses.
    QVERIFY2(sound.seconds > 1.5 * m_clipSeconds && sound.seconds < 2.2 * m_clipSeconds,
             qPrintable(QString::number(sound.seconds)));
}

void AlarmSoundTest::secondAlarmStartsTheClipAgain()
{
    SinkRecording recording;
    playDogSound();
    // Kept only to compare identities, never dereferenced.
    const AudioPlayer *first = audioPlayer.get();
    QTest::qWait(700);
    playDogSound();
    // A new alarm replaces the player instead of restarting the old one.
    QVERIFY(audioPlayer.get() != first);
    QVERIFY(audioPlayer->isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(!audioPlayer->isPlaying(), 5000);

    // From the first start: 0.7 s of the first alarm, then the clip twice.
    const double seconds = recording.sound().seconds;
    QVERIFY2(seconds > 0.7 + 1.5 * m_clipSeconds && seconds < 0.7 + 2.2 * m_clipSeconds,
             qPrintable(QString::number(seconds)));
}

void AlarmSoundTest::destroyingThePlayerStopsItsSound()
{
    QString error;
    auto player = AudioPlayer::fromFile(AppResources::findResource(alarmName, "mp3"), &error);
    QVERIFY(player);
    SinkRecording recording;
    QVERIFY(player->play());
    player->setNumberOfLoops(1);
    QTest::qWait(500);
    // Destroys the player mid-play. Roughly 0.5 s then sounds, less the missed start, hence the
    // 0.1–0.8 s window despite two loops being set.
    player.reset();
    QTest::qWait(1000);

    const double seconds = recording.sound().seconds;
    QVERIFY2(seconds > 0.1 && seconds < 0.8, qPrintable(QString::number(seconds)));
}

void AlarmSoundTest::alarmThatCannotPlayKeepsTheEarlierPlayer_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("earlierAlarm");
    QTest::addColumn<bool>("printsError");

    // Without a resource nothing is printed. A file that exists but cannot be decoded must print
    // one error line.
    QTest::newRow("no resource, no earlier alarm") << false << QByteArray() << false << false;
    QTest::newRow("no resource") << false << QByteArray() << true << false;
    QTest::newRow("text") << true << QByteArray("not a sound at all\n") << true << true;
    QTest::newRow("empty file") << true << QByteArray() << false << true;
    QTest::newRow("header cut off") << true << wavHeaderOnly() << false << true;
}

void AlarmSoundTest::alarmThatCannotPlayKeepsTheEarlierPlayer()
{
    QFETCH(bool, fileExists);
    QFETCH(QByteArray, content);
    QFETCH(bool, earlierAlarm);
    QFETCH(bool, printsError);

    // Cleared so that `earlier` is null in the rows without an earlier alarm.
    audioPlayer.reset();
    SinkRecording recording;
    if (earlierAlarm)
        playDogSound();
    const AudioPlayer *earlier = audioPlayer.get();
    // Lets the earlier alarm sound before the failed attempt is made.
    QTest::qWait(500);

    QTemporaryDir resources;
    if (fileExists) {
        // When fileExists is false the directory stays empty, so the lookup finds nothing.
        QFile file(resources.filePath(QStringLiteral("%1.mp3").arg(alarmName)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray printed;
    {
        // The scope restores the search paths and ends the capture before any check runs.
        ResourcesReplacedBy replaced(resources.path());
        StandardOutputCapture output;
        playDogSound();
        printed = output.text();
    }

    // A failed attempt leaves the global player exactly as it was: null or the earlier one.
    QCOMPARE(audioPlayer.get(), earlier);
    if (printsError) {
        const QByteArray prefix = "Error initializing audio player: ";
        // Exactly one line: the prefix, at least one character of message, then the newline.
        QVERIFY2(printed.startsWith(prefix) && printed.endsWith('\n') && printed.count('\n') == 1
                     && printed.size() > prefix.size() + 1,
                 printed.constData());
    } else {
        QCOMPARE(printed, QByteArray());
    }
    if (!earlierAlarm) {
        // With no alarm the trimmed recording is empty, so sox reports length 0.
        QCOMPARE(recording.sound().seconds, 0.0);
        return;
    }
    // The earlier alarm plays on to its end, its clip twice.
    QVERIFY(audioPlayer->isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(!audioPlayer->isPlaying(), 5000);
    const double seconds = recording.sound().seconds;
    QVERIFY2(seconds > 1.5 * m_clipSeconds && seconds < 2.2 * m_clipSeconds,
             qPrintable(QString::number(seconds)));
}

void AlarmSoundTest::clipsOfOtherFormatsKeepTheirPitchAndLength_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("loops");

    QTest::newRow("mono 8 kHz 16-bit") << 1 << 8000 << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << 0;
    QTest::newRow("stereo 48 kHz float") << 2 << 48000 << (SF_FORMAT_WAV | SF_FORMAT_FLOAT) << 0;
    QTest::newRow("6 channels 96 kHz 24-bit") << 6 << 96000 << (SF_FORMAT_WAV | SF_FORMAT_PCM_24) << 0;
    // A loop count of 0 plays once; this row checks that looping works for FLAC.
    QTest::newRow("mono 22.05 kHz FLAC, looped once") << 1 << 22050 << (SF_FORMAT_FLAC | SF_FORMAT_PCM_16) << 1;
    // Beyond what the sound server takes: converted to the device's own format.
    QTest::newRow("40 channels 8 kHz") << 40 << 8000 << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << 0;
    // 400 kHz, like 40 channels, exceeds what the server accepts, so playback must convert.
    QTest::newRow("mono 400 kHz") << 1 << 400000 << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << 0;
}

void AlarmSoundTest::clipsOfOtherFormatsKeepTheirPitchAndLength()
{
    QFETCH(int, channels);
    QFETCH(int, sampleRate);
    QFETCH(int, format);
    QFETCH(int, loops);

    constexpr double toneSeconds = 1.0;
    constexpr double toneHz = 880;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tone"));
    writeTone(path, channels, sampleRate, format, toneSeconds, toneHz);
    QString error;
    auto player = AudioPlayer::fromFile(path, &error);
    QVERIFY2(player, qPrintable(error));
    // All rates are whole numbers, so 1.0 s always yields a whole number of frames.
    QCOMPARE(player->duration(), toneSeconds);

    SinkRecording recording;
    player->setNumberOfLoops(loops);
    QVERIFY(player->play());
    QTRY_VERIFY_WITH_TIMEOUT(!player->isPlaying(), 5000);

    const SinkRecording::Sound sound = recording.sound();
    // With one loop the expected length is 2.0 s, giving a window of 1.6–2.15 s. The lower slack
    // is wider because of the missed start.
    const double expected = toneSeconds * (loops + 1);
    QVERIFY2(sound.seconds > expected - 0.4 && sound.seconds < expected + 0.15,
             qPrintable(QString::number(sound.seconds)));
    // Within 5%, i.e. 836–924 Hz; a wrong rate conversion would shift the pitch.
    QVERIFY2(std::abs(sound.roughFrequency - toneHz) < 0.05 * toneHz,
             qPrintable(QString::number(sound.roughFrequency)));
}

void AlarmSoundTest::quittingDuringAnAlarmExitsCleanly()
{
    QProcess app;
    // Runs the program named by ALARM_AT_EXIT in its own process, so a crash or hang at exit fails
    // this test instead of the whole run.
    app.start(QStringLiteral(ALARM_AT_EXIT), QStringList());
    QVERIFY(app.waitForFinished(10000));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
}

QTEST_MAIN(AlarmSoundTest)
#include "AlarmSoundTest.moc"
