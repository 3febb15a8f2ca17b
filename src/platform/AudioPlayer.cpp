#include "platform/AudioPlayer.h"

#include "platform/LoopingPcmSource.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QFile>
#include <QMediaDevices>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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

// The clip's own rate and channel count when the device takes them, else what
// the device prefers; always in the device's preferred sample format.
QAudioFormat outputFormat(const QAudioDevice &device, int channels, int sampleRate)
{
    const QAudioFormat preferred = device.preferredFormat();
    QAudioFormat own = preferred;
    own.setChannelCount(channels);
    own.setSampleRate(sampleRate);
    return device.isFormatSupported(own) ? own : preferred;
}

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
    m_drainTimer.setSingleShot(true);
    QObject::connect(&m_drainTimer, &QTimer::timeout, [this] { releaseOutput(); });
}

AudioPlayer::~AudioPlayer()
{
    // Before any member goes: a sink being destroyed still reports its state.
    releaseOutput();
}

bool AudioPlayer::play()
{
    releaseOutput();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;

    const QAudioFormat format = outputFormat(device, m_channels, m_sampleRate);
    const ClipView clip{m_samples, m_channels, m_sampleRate};
    m_source = std::make_unique<LoopingPcmSource>(toDeviceFormat(clip, format), m_numberOfLoops);
    m_sink = std::make_unique<QAudioSink>(device, format);
    QObject::connect(m_sink.get(), &QAudioSink::stateChanged, [this] { onSinkStateChanged(); });
    m_sink->start(m_source.get());
    if (m_sink->state() == QAudio::StoppedState) {
        releaseOutput();
        return false;
    }
    return true;
}

bool AudioPlayer::isPlaying() const
{
    return m_sink != nullptr;
}

int AudioPlayer::numberOfLoops() const
{
    return m_numberOfLoops;
}

void AudioPlayer::setNumberOfLoops(int loops)
{
    m_numberOfLoops = loops;
    if (m_source)
        m_source->setNumberOfLoops(loops);
}

double AudioPlayer::duration() const
{
    return double(m_samples.size()) / m_channels / m_sampleRate;
}

void AudioPlayer::onSinkStateChanged()
{
    const QAudio::State state = m_sink->state();
    if (state == QAudio::StoppedState) {
        // Stopped by the sound server (device gone, stream killed).
        m_drainTimer.start(0);
    } else if (state == QAudio::IdleState && m_source->isExhausted() && !m_drainTimer.isActive()) {
        // The sink turns idle once it has handed the last bytes to the sound
        // server, while they still wait in its buffer; stopping it now would
        // cut the end of the clip.
        const qint64 bufferedUs = m_sink->format().durationForBytes(qint32(m_sink->bufferSize()));
        m_drainTimer.start(int(bufferedUs / 1000) + 50);
    }
}

// Gives the stream back to the sound server, so an idle player holds nothing
// there and costs nothing here.
void AudioPlayer::releaseOutput()
{
    m_drainTimer.stop();
    if (m_sink) {
        m_sink->disconnect();
        m_sink->stop();
    }
    m_sink.reset();
    m_source.reset();
}
