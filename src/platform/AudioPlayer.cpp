#include "platform/AudioPlayer.h"

#include "platform/LoopingPcmSource.h"

#include <QAudioFormat>
#include <QFile>

#include <pulse/simple.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// libsndfile reads through these callbacks straight from the bytes of the
// file, which may be a Qt resource and so have no path on disk.
struct MemoryFile
{
    const QByteArray &bytes;
    sf_count_t position = 0;
};

sf_count_t memoryLength(void *file)
{
    return static_cast<MemoryFile *>(file)->bytes.size();
}

sf_count_t memorySeek(sf_count_t offset, int whence, void *file)
{
    auto *memory = static_cast<MemoryFile *>(file);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = memory->position;
    else if (whence == SEEK_END)
        base = memory->bytes.size();
    const sf_count_t target = base + offset;
    if (target < 0 || target > memory->bytes.size())
        return -1;
    memory->position = target;
    return target;
}

sf_count_t memoryRead(void *destination, sf_count_t count, void *file)
{
    auto *memory = static_cast<MemoryFile *>(file);
    const sf_count_t available = memory->bytes.size() - memory->position;
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, available);
    std::memcpy(destination, memory->bytes.constData() + memory->position, size_t(n));
    memory->position += n;
    return n;
}

sf_count_t memoryWrite(const void *, sf_count_t, void *)
{
    return 0;
}

sf_count_t memoryTell(void *file)
{
    return static_cast<MemoryFile *>(file)->position;
}

struct DecodedClip
{
    std::vector<float> samples;
    int channels = 0;
    int sampleRate = 0;
};

// Decodes every frame of the file; false with libsndfile's description of the
// failure when it is no sound file it can read.
bool decodeWholeFile(const QByteArray &bytes, DecodedClip *clip, QString *errorDescription)
{
    MemoryFile memory{bytes};
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    SF_INFO info{};
    SNDFILE *file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (!file) {
        *errorDescription = QString::fromLocal8Bit(sf_strerror(nullptr));
        return false;
    }
    if (info.channels <= 0 || info.samplerate <= 0) {
        *errorDescription = QString::fromLocal8Bit(sf_strerror(file));
        sf_close(file);
        return false;
    }

    // The frame count of a compressed file is only an estimate: read until
    // the decoder has nothing more.
    constexpr sf_count_t framesPerRead = 4096;
    std::vector<float> samples;
    std::vector<float> chunk(size_t(framesPerRead * info.channels));
    sf_count_t frames = 0;
    while ((frames = sf_readf_float(file, chunk.data(), framesPerRead)) > 0)
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + frames * info.channels);

    const bool failed = sf_error(file) != SF_ERR_NO_ERROR;
    if (failed)
        *errorDescription = QString::fromLocal8Bit(sf_strerror(file));
    sf_close(file);
    if (failed)
        return false;

    *clip = DecodedClip{std::move(samples), info.channels, info.samplerate};
    return true;
}

// What the stream carries: 16-bit samples at the clip's own rate and
// channels, which the sound server converts for its device, as far as it
// has a standard channel layout and takes the rate; beyond that the clip is
// converted here to stereo at 48 kHz.
QAudioFormat streamFormat(int channels, int sampleRate)
{
    constexpr int mostChannelsWithLayout = 8;
    constexpr int highestCommonRate = 192000;
    QAudioFormat format;
    format.setSampleFormat(QAudioFormat::Int16);
    format.setChannelCount(channels <= mostChannelsWithLayout ? channels : 2);
    format.setSampleRate(sampleRate <= highestCommonRate ? sampleRate : 48000);
    return format;
}

// The server's buffer is kept short, so that stopping a stream (which waits
// for the feeding thread's current write) and the end of a clip (which waits
// for the buffer to play out) come soon.
constexpr int bufferMs = 100;

void writeSample(float value, QAudioFormat::SampleFormat format, char *out)
{
    const float v = std::clamp(value, -1.0f, 1.0f);
    switch (format) {
    case QAudioFormat::UInt8: {
        const auto s = quint8(std::lround((v + 1.0f) * 127.5f));
        std::memcpy(out, &s, sizeof s);
        break;
    }
    case QAudioFormat::Int16: {
        const auto s = qint16(std::lround(v * 32767.0f));
        std::memcpy(out, &s, sizeof s);
        break;
    }
    case QAudioFormat::Int32: {
        const auto s = qint32(std::llround(double(v) * 2147483647.0));
        std::memcpy(out, &s, sizeof s);
        break;
    }
    case QAudioFormat::Float:
        std::memcpy(out, &v, sizeof v);
        break;
    default:
        break;
    }
}

struct ClipView
{
    const std::vector<float> &samples;
    int channels;
    int sampleRate;

    qint64 frames() const { return qint64(samples.size()) / channels; }
    float at(qint64 frame, int channel) const { return samples[size_t(frame * channels + channel)]; }
};

// The sample of output channel `channel` at a fractional input frame, linearly
// interpolated. A mono clip sounds on every output channel, a clip with more
// channels than the output is mixed down to mono, and output channels beyond
// the clip's stay silent.
float sampleAt(const ClipView &clip, double frame, int channel, int outputChannels)
{
    const auto first = std::min<qint64>(qint64(frame), clip.frames() - 1);
    const auto second = std::min<qint64>(first + 1, clip.frames() - 1);
    const auto weight = float(frame - double(first));
    const auto mixed = [&](qint64 f) {
        if (clip.channels == 1)
            return clip.at(f, 0);
        if (outputChannels == 1) {
            float sum = 0;
            for (int c = 0; c < clip.channels; ++c)
                sum += clip.at(f, c);
            return sum / float(clip.channels);
        }
        return channel < clip.channels ? clip.at(f, channel) : 0.0f;
    };
    return mixed(first) * (1.0f - weight) + mixed(second) * weight;
}

QByteArray toDeviceFormat(const ClipView &clip, const QAudioFormat &format)
{
    const qint64 inFrames = clip.frames();
    if (inFrames == 0)
        return {};
    const double step = double(clip.sampleRate) / format.sampleRate();
    const auto outFrames = qint64(std::floor(double(inFrames) / step));
    const int outChannels = format.channelCount();
    const int bytesPerSample = format.bytesPerSample();
    QByteArray pcm(outFrames * format.bytesPerFrame(), Qt::Uninitialized);
    char *out = pcm.data();
    for (qint64 f = 0; f < outFrames; ++f) {
        for (int c = 0; c < outChannels; ++c) {
            writeSample(sampleAt(clip, double(f) * step, c, outChannels), format.sampleFormat(), out);
            out += bytesPerSample;
        }
    }
    return pcm;
}

} // namespace

// One playback: a stream on a connection of its own to the sound server, and
// the thread that feeds it from the looping source until the source runs out
// (the stream then drains), the server fails, or the player stops it.
struct AudioPlayer::Output
{
    Output(pa_simple *stream, QByteArray pcm, int numberOfLoops, int bytesPerFrame)
        : stream(stream)
        , source(std::move(pcm), numberOfLoops)
        , chunkBytes(bytesPerFrame)
    {
    }

    ~Output()
    {
        stopping = true;
        if (feeder.joinable())
            feeder.join();
        pa_simple_free(stream);
    }

    void feed(const std::function<void()> &ended)
    {
        std::vector<char> chunk(static_cast<size_t>(chunkBytes));
        int error = 0;
        while (!stopping) {
            qint64 n = 0;
            {
                const std::lock_guard lock(mutex);
                n = source.read(chunk.data(), qint64(chunk.size()));
            }
            if (n <= 0) {
                pa_simple_drain(stream, &error);
                break;
            }
            if (pa_simple_write(stream, chunk.data(), size_t(n), &error) < 0)
                break; // the server went away or dropped the stream
        }
        if (!stopping)
            ended();
    }

    pa_simple *const stream;
    std::mutex mutex;
    LoopingPcmSource source;
    const int chunkBytes;
    std::atomic<bool> stopping = false;
    std::thread feeder;
};

std::unique_ptr<AudioPlayer> AudioPlayer::fromFile(const QString &path, QString *errorDescription)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *errorDescription = file.errorString();
        return nullptr;
    }
    DecodedClip clip;
    if (!decodeWholeFile(file.readAll(), &clip, errorDescription))
        return nullptr;
    return std::unique_ptr<AudioPlayer>(
        new AudioPlayer(std::move(clip.samples), clip.channels, clip.sampleRate));
}

AudioPlayer::AudioPlayer(std::vector<float> samples, int channels, int sampleRate)
    : m_samples(std::move(samples))
    , m_channels(channels)
    , m_sampleRate(sampleRate)
{
}

AudioPlayer::~AudioPlayer()
{
    releaseOutput();
}

bool AudioPlayer::play()
{
    releaseOutput();
    const QAudioFormat format = streamFormat(m_channels, m_sampleRate);
    const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, uint32_t(format.sampleRate()), uint8_t(format.channelCount())};
    const auto bufferBytes = uint32_t(format.bytesForDuration(bufferMs * 1000));
    const pa_buffer_attr buffer{uint32_t(-1), bufferBytes, uint32_t(-1), uint32_t(-1), uint32_t(-1)};
    int error = 0;
    pa_simple *stream = pa_simple_new(nullptr, "Tarnwick", PA_STREAM_PLAYBACK, nullptr, "Alarm", &sampleFormat, nullptr,
                                      &buffer, &error);
    if (!stream)
        return false;

    const ClipView clip{m_samples, m_channels, m_sampleRate};
    m_output = std::make_unique<Output>(stream, toDeviceFormat(clip, format), m_numberOfLoops,
                                        format.bytesForDuration(bufferMs * 1000 / 4));
    Output *output = m_output.get();
    // The end is reported to this thread, where the output is let go; a
    // report for an output already replaced finds another one and is dropped.
    const auto ended = [this, output] {
        QMetaObject::invokeMethod(&m_receiver, [this, output] {
            if (m_output.get() == output)
                releaseOutput();
        }, Qt::QueuedConnection);
    };
    output->feeder = std::thread([output, ended] { output->feed(ended); });
    return true;
}

bool AudioPlayer::isPlaying() const
{
    return m_output != nullptr;
}

int AudioPlayer::numberOfLoops() const
{
    return m_numberOfLoops;
}

void AudioPlayer::setNumberOfLoops(int loops)
{
    m_numberOfLoops = loops;
    if (m_output) {
        const std::lock_guard lock(m_output->mutex);
        m_output->source.setNumberOfLoops(loops);
    }
}

double AudioPlayer::duration() const
{
    return double(m_samples.size()) / m_channels / m_sampleRate;
}

// Gives the stream back to the sound server, so an idle player holds nothing
// there and costs nothing here.
void AudioPlayer::releaseOutput()
{
    m_output.reset();
}
