#pragma once

#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class LoopingPcmSource;
class QAudioSink;

// A sound clip, decoded in full when the player is made, played on the
// desktop's default audio output.
//
// - fromFile() reads and decodes the whole file (Qt resource paths work), so a
//   file without playable audio fails there and then, not when it plays.
// - play() starts the clip from its beginning and returns at once; the sound
//   runs on the event loop. It returns false, silently, when there is no
//   output device or the device refuses the stream.
// - The number of loops is how often the clip repeats after its first run
//   (1: twice in a row); it may change while the clip plays.
// - Destroying the player stops its sound at once.
class AudioPlayer
{
public:
    // No player when the file cannot be read or decoded; *errorDescription
    // then holds the reason as the reading or decoding library words it.
    static std::unique_ptr<AudioPlayer> fromFile(const QString &path, QString *errorDescription);

    ~AudioPlayer();
    AudioPlayer(const AudioPlayer &) = delete;
    AudioPlayer &operator=(const AudioPlayer &) = delete;

    bool play();
    bool isPlaying() const;
    int numberOfLoops() const;
    void setNumberOfLoops(int loops);
    // The length of one run of the clip, in seconds.
    double duration() const;

private:
    AudioPlayer(std::vector<float> samples, int channels, int sampleRate);
    void onSinkStateChanged();
    void releaseOutput();

    // Interleaved, in the file's own channels and rate, full scale at 1.0.
    const std::vector<float> m_samples;
    const int m_channels;
    const int m_sampleRate;
    int m_numberOfLoops = 0;

    // The sink is declared after the source it reads, so it goes first.
    std::unique_ptr<LoopingPcmSource> m_source;
    std::unique_ptr<QAudioSink> m_sink;
    QTimer m_drainTimer;
};
