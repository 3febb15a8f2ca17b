#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// A sound clip, decoded in full when the player is made, played on the
// desktop's default audio output.
//
// - fromFile() reads and decodes the whole file (Qt resource paths work), so a
//   file without playable audio fails there and then, not when it plays.
// - play() starts the clip from its beginning and returns at once; the sound
//   is fed to the sound server from a thread of the player's own. It returns
//   false, silently, when there is no sound server or it refuses the stream.
//   Every play() opens its own connection to the sound server, so a server
//   that went away and came back is found again by the next play().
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
    struct Output;

    AudioPlayer(std::vector<float> samples, int channels, int sampleRate);
    void releaseOutput();

    // Interleaved, in the file's own channels and rate, full scale at 1.0.
    const std::vector<float> m_samples;
    const int m_channels;
    const int m_sampleRate;
    int m_numberOfLoops = 0;

    // Receives the output's end on this thread; its queued calls die with it.
    QObject m_receiver;
    std::unique_ptr<Output> m_output;
};
