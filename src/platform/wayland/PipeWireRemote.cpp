/*
 * Connects to PipeWire through the descriptor the portal handed over, on a private pw_loop whose
 * own descriptor a QSocketNotifier watches, so dispatch() runs PipeWire's callbacks on the main
 * thread. The constructor builds the loop, context and core, then one Stream per cast source in
 * the order of `sources`, so a source index is a stream index. Each Stream negotiates a raw
 * four-byte video format, keeps the newest filled buffer and hands the rest back, and copy() reads
 * pixels from that buffer only on demand. A core or stream failure goes through end(), which emits
 * ended() at most once and makes every later copy() return a null image.
 */
#include "platform/wayland/PipeWireRemote.h"

#include <QSocketNotifier>

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <unistd.h>

#include <cstring>

namespace {

// Once per process; pw_init counts its callers, so a second call is harmless.
void initPipeWire()
{
    // A function-local static is initialised once even with concurrent callers, so pw_init runs a
    // single time per process.
    static const bool done = [] {
        pw_init(nullptr, nullptr);
        return true;
    }();
    (void)done;
}

// Formats a monitor's frames come in, all four bytes per pixel.
bool redFirst(spa_video_format format)
{
    // RGBx and RGBA need red and blue exchanged for Format_RGB32; BGRx and BGRA, the other two
    // negotiated formats, are copied as they come.
    return format == SPA_VIDEO_FORMAT_RGBx || format == SPA_VIDEO_FORMAT_RGBA;
}

// Copies one row of pixels into Format_RGB32 (0xffRRGGBB in host order).
// The fourth byte is padding or alpha, and a capture is opaque.
void copyRow(const quint32 *__restrict source, quint32 *__restrict target, int count, bool swapRedBlue)
{
    // Only the fourth byte is forced to 0xff; red, green and blue already sit where Format_RGB32
    // wants them.
    if (!swapRedBlue) {
        for (int i = 0; i < count; ++i)
            target[i] = source[i] | 0xff000000u;
        return;
    }
    // Green stays, the low byte moves up to bits 16-23 and bits 16-23 move down: 0x00112233
    // becomes 0xff332211.
    for (int i = 0; i < count; ++i) {
        const quint32 pixel = source[i];
        target[i] = 0xff000000u | (pixel & 0x0000ff00u) | (pixel & 0x000000ffu) << 16 | (pixel & 0x00ff0000u) >> 16;
    }
}

} // namespace

// One monitor's video stream: keeps the newest buffer PipeWire delivered and
// hands every older one straight back.
class PipeWireRemote::Stream
{
public:
    // If pw_stream_new fails, the stream stays invalid and the destructor does nothing; a failed
    // connect ends the whole remote through failed().
    Stream(PipeWireRemote &remote, pw_core *core, quint32 nodeId)
        : m_remote(remote)
    {
        m_events.version = PW_VERSION_STREAM_EVENTS;
        m_events.state_changed = [](void *data, pw_stream_state old, pw_stream_state state, const char *error) {
            static_cast<Stream *>(data)->stateChanged(old, state, error);
        };
        m_events.param_changed = [](void *data, uint32_t id, const spa_pod *param) {
            static_cast<Stream *>(data)->paramChanged(id, param);
        };
        // PipeWire is about to free `buffer`; forgetting it keeps copy() from reading memory the
        // stream no longer owns.
        m_events.remove_buffer = [](void *data, pw_buffer *buffer) {
            auto *stream = static_cast<Stream *>(data);
            if (stream->m_newest == buffer)
                stream->m_newest = nullptr;
        };
        // Called when buffers are ready to dequeue; it runs inside dispatch(), on the main thread.
        m_events.process = [](void *data) { static_cast<Stream *>(data)->takeNewest(); };

        m_stream = pw_stream_new(core, "tarnwick-capture",
                                 pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                   PW_KEY_MEDIA_ROLE, "Screen", nullptr));
        if (!m_stream)
            return;
        pw_stream_add_listener(m_stream, &m_listener, &m_events, this);

        // The format pod is built in this stack buffer and only has to live until
        // pw_stream_connect has taken it.
        uint8_t buffer[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        spa_rectangle sizeDefault{1920, 1080};
        spa_rectangle sizeMin{1, 1};
        spa_rectangle sizeMax{16384, 16384};
        // A rate range from 0/1 up to 1000/1, with 0/1 as default, leaves the frame rate to the
        // source.
        spa_fraction rateDefault{0, 1};
        spa_fraction rateMin{0, 1};
        spa_fraction rateMax{1000, 1};
        const spa_pod *formats = static_cast<const spa_pod *>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
            SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
            SPA_FORMAT_VIDEO_format,
            SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                                   SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
            SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&sizeDefault, &sizeMin, &sizeMax),
            SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&rateDefault, &rateMin, &rateMax)));
        const spa_pod *params[] = {formats};
        // AUTOCONNECT links to the target node at once; MAP_BUFFERS maps each buffer's memory, so
        // datas[0].data is a readable pointer.
        const auto flags =
            static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS);
        if (pw_stream_connect(m_stream, PW_DIRECTION_INPUT, nodeId, flags, params, 1) < 0)
            failed("the screen cast's stream could not be connected");
    }

    ~Stream()
    {
        if (!m_stream)
            return;
        spa_hook_remove(&m_listener);
        pw_stream_destroy(m_stream);
    }

    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;

    bool isValid() const { return m_stream != nullptr; }
    void outdate() { m_outdated = true; }
    QSize frameSize() const { return m_size; }

    QImage copy(const QRect &rect) const
    {
        // A null image when no frame is kept, the kept one is outdated, or `rect` is empty or
        // reaches past the frame; a negative x or y also fails the containment test.
        if (!m_newest || m_outdated || rect.isEmpty() || !QRect(QPoint(0, 0), m_size).contains(rect))
            return {};
        const spa_data &data = m_newest->buffer->datas[0];
        // A stride of 0 means tightly packed rows: for a width of 1920 that is 7680 bytes.
        const quint32 stride = data.chunk->stride > 0 ? quint32(data.chunk->stride) : quint32(m_size.width()) * 4;
        // The bytes the whole frame spans from the buffer's start, e.g. offset 0 + 7680 × 1080 =
        // 8294400; a buffer smaller than that would be read past its end, so the copy is refused.
        const quint64 needed = quint64(data.chunk->offset) + quint64(stride) * quint64(m_size.height());
        if (needed > data.maxsize)
            return {};
        QImage image(rect.size(), QImage::Format_RGB32);
        // Allocation can fail for a large rect, which gives a null QImage.
        if (image.isNull())
            return {};
        const auto *first = static_cast<const uint8_t *>(data.data) + data.chunk->offset;
        const bool swap = redFirst(m_format);
        for (int row = 0; row < rect.height(); ++row) {
            // Row `row` of the result starts (rect.y() + row) × stride bytes into the frame, then
            // rect.x() four-byte pixels further.
            const auto *source =
                reinterpret_cast<const quint32 *>(first + std::size_t(rect.y() + row) * stride) + rect.x();
            copyRow(source, reinterpret_cast<quint32 *>(image.scanLine(row)), rect.width(), swap);
        }
        return image;
    }

private:
    void stateChanged(pw_stream_state old, pw_stream_state state, const char *error)
    {
        // A stream that streamed and is paused has lost its source: PipeWire
        // unlinks a consumer when the desktop's side of the cast goes away
        // (its process ended, the cast was revoked). The frame kept from
        // before would otherwise pass for the screen for ever.
        if (old == PW_STREAM_STATE_STREAMING && state == PW_STREAM_STATE_PAUSED)
            failed(QStringLiteral("the desktop stopped the screen cast"));
        else if (state == PW_STREAM_STATE_ERROR)
            failed(QStringLiteral("the screen cast's stream failed (%1)").arg(QString::fromUtf8(error ? error : "")));
        else if (state == PW_STREAM_STATE_UNCONNECTED)
            failed(QStringLiteral("the screen cast's stream ended"));
    }

    void paramChanged(uint32_t id, const spa_pod *param)
    {
        // Only a negotiated format is handled; a null param is ignored, and the previous size and
        // format stay.
        if (id != SPA_PARAM_Format || !param)
            return;
        spa_video_info_raw info{};
        if (spa_format_video_raw_parse(param, &info) < 0)
            return;
        m_format = info.format;
        // copy() checks its bounds against this size, not against the buffer's chunk size.
        m_size = QSize(int(info.size.width), int(info.size.height));

        // One buffer stays with us (the newest frame) and one may wait in
        // the queue for the main loop to take it; the desktop needs at least
        // one more to draw the next change into, or it drops that change,
        // and on a still screen no later frame would bring it.
        uint8_t buffer[256];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        const spa_pod *buffers = static_cast<const spa_pod *>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
            SPA_POD_CHOICE_RANGE_Int(4, 3, 16), SPA_PARAM_BUFFERS_dataType,
            SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
        const spa_pod *params[] = {buffers};
        pw_stream_update_params(m_stream, params, 1);
    }

    static bool holdsPicture(const pw_buffer *buffer)
    {
        // A buffer counts as a picture only with mapped data, a chunk of non-zero size and no
        // corruption flag.
        const spa_buffer *content = buffer->buffer;
        if (content->n_datas < 1)
            return false;
        const spa_data &data = content->datas[0];
        return data.data && data.chunk && data.chunk->size > 0
            && !(data.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED);
    }

    // The only work done per frame.
    void takeNewest()
    {
        // Drains the queue: empty buffers go straight back, and each picture replaces the kept
        // one, which goes back too, so after the loop at most one buffer is held, the latest
        // picture.
        while (pw_buffer *buffer = pw_stream_dequeue_buffer(m_stream)) {
            if (!holdsPicture(buffer)) {
                pw_stream_queue_buffer(m_stream, buffer);
                continue;
            }
            if (m_newest)
                pw_stream_queue_buffer(m_stream, m_newest);
            m_newest = buffer;
            // A frame arriving after outdateFrames() lifts that stream's block on copy().
            m_outdated = false;
        }
    }

    void failed(const QString &why)
    {
        // From here copy() has no frame to read.
        m_newest = nullptr;
        // end() emits ended() only the first time, so several failing streams are reported once.
        m_remote.end(why);
    }

    PipeWireRemote &m_remote;
    pw_stream *m_stream = nullptr;
    spa_hook m_listener{};
    pw_stream_events m_events{};
    spa_video_format m_format = SPA_VIDEO_FORMAT_UNKNOWN;
    QSize m_size;
    pw_buffer *m_newest = nullptr;
    bool m_outdated = false;
};

// Holds the hook and the callback table registered on the core; both have to stay at the addresses
// given to pw_core_add_listener until the hook is removed.
struct PipeWireRemote::CoreListener
{
    spa_hook hook{};
    pw_core_events events{};
};

PipeWireRemote::PipeWireRemote(int pipeWireFd, const QList<CastSource> &sources, QObject *parent)
    : QObject(parent)
    , m_sources(sources)
{
    initPipeWire();
    m_loop = pw_loop_new(nullptr);
    if (!m_loop) {
        // The descriptor never reached PipeWire, so it is closed here to keep the promise of
        // taking ownership.
        close(pipeWireFd);
        return;
    }
    pw_loop_enter(m_loop);
    m_context = pw_context_new(m_loop, nullptr, 0);
    m_core = m_context ? pw_context_connect_fd(m_context, pipeWireFd, nullptr, 0) : nullptr;
    if (!m_core) {
        // Closed here only when pw_context_connect_fd was never called; once called, it was given
        // the descriptor.
        if (!m_context)
            close(pipeWireFd);
        return;
    }
    m_coreListener = std::make_unique<CoreListener>();
    m_coreListener->events.version = PW_VERSION_CORE_EVENTS;
    m_coreListener->events.error = [](void *data, uint32_t id, int, int, const char *message) {
        // Only errors on the core object end the remote; errors reported for other ids are ignored
        // here.
        if (id == PW_ID_CORE)
            static_cast<PipeWireRemote *>(data)->end(
                QStringLiteral("the screen cast's PipeWire connection failed (%1)").arg(QString::fromUtf8(message)));
    };
    pw_core_add_listener(m_core, &m_coreListener->hook, &m_coreListener->events, this);

    // Set before the streams exist, so a stream that fails to connect in its constructor goes
    // through end() and leaves isAlive() false.
    m_alive = true;
    // One stream per source, in order: index i of frameSize() and copy() is sources[i].
    for (const CastSource &source : sources)
        m_streams.push_back(std::make_unique<Stream>(*this, m_core, source.nodeId));

    // The loop's descriptor becomes readable when any of its sources has work; the notifier turns
    // that into a dispatch() on Qt's event loop.
    m_notifier = std::make_unique<QSocketNotifier>(pw_loop_get_fd(m_loop), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &PipeWireRemote::dispatch);
    // Runs whatever is already pending instead of waiting for the first notification.
    dispatch();
}

PipeWireRemote::~PipeWireRemote()
{
    // Teardown reverses construction: the notifier first, so no dispatch() reaches a
    // half-destroyed remote; the streams before the core they were made on; the listener before
    // the disconnect, so no error callback reaches this object.
    m_notifier.reset();
    m_streams.clear();
    if (m_coreListener)
        spa_hook_remove(&m_coreListener->hook);
    if (m_core)
        pw_core_disconnect(m_core);
    if (m_context)
        pw_context_destroy(m_context);
    if (m_loop) {
        // Pairs with pw_loop_enter in the constructor.
        pw_loop_leave(m_loop);
        pw_loop_destroy(m_loop);
    }
}

QSize PipeWireRemote::frameSize(qsizetype sourceIndex) const
{
    // An out-of-range index gives an invalid QSize; the size stays readable after the remote has
    // ended.
    if (sourceIndex < 0 || std::size_t(sourceIndex) >= m_streams.size())
        return {};
    return m_streams[std::size_t(sourceIndex)]->frameSize();
}

QImage PipeWireRemote::copy(qsizetype sourceIndex, const QRect &rect) const
{
    // After end(), no stream is read, even one whose kept frame is not outdated.
    if (!m_alive || sourceIndex < 0 || std::size_t(sourceIndex) >= m_streams.size())
        return {};
    return m_streams[std::size_t(sourceIndex)]->copy(rect);
}

// Each stream's block lasts until its own next frame, so a monitor whose picture stays still stays
// blocked.
void PipeWireRemote::outdateFrames()
{
    for (const auto &stream : m_streams)
        stream->outdate();
}

void PipeWireRemote::dispatch()
{
    // A timeout of 0 runs the callbacks that are ready and returns without blocking the main
    // thread.
    pw_loop_iterate(m_loop, 0);
}

void PipeWireRemote::end(const QString &why)
{
    // The core and several streams may each report an end; only the first emits.
    if (!m_alive)
        return;
    m_alive = false;
    emit ended(why);
}
