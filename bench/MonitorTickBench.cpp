// What one tick of a monitoring run costs, as a multiple of the floor that
// X11 allows: one MIT-SHM read of the area plus one comparison straight from
// the shared segment, with no copy, measured in the same run.
//
// Every row reports, per tick: app CPU (this process, all threads), X CPU
// (the server's, when BENCH_X_SERVER_PID names it), and both as ratios to the
// floor of the same size. Rows:
//   Floor                 the floor
//   CaptureAndCompare     Screen::screenshot + didScreenshotChange
//   MonitorTick           the whole tick with the model, no window
//   MonitorTickPainting   the whole tick with a shown ImageView painting it
//   StillScreenTick       the same with nothing drawn in the area since
//   PreviewScale          scaling one capture to the preview's size, alone
//   MonitorTickSoak       resident memory over a long run
//
// The "changing" rows draw one pixel of the area with the colour it already
// has before each tick, through a connection of their own: the server reports
// drawing there, so the grabber must read, while the pixels (and so the
// comparison's answer and the model) stay as they are. reads_per_tick shows
// how many ticks really read.
//
// Needs an X server at least as large as the area on $DISPLAY, and taller so
// that the preview stands outside it, e.g. Xvfb -screen 0 3840x2400x24; run with --benchmark_repetitions=5 for
// min/median over five rounds.
#include "monitor/ChannelDifference.h"
#include "monitor/ImageDiff.h"
#include "monitor/ImageModel.h"
#include "monitor/MonitoringLoop.h"
#include "platform/Screen.h"
#include "platform/ScreenGrabber.h"
#include "ui/ImageView.h"
#include "ui/PreviewScaler.h"

#include <QApplication>
#include <QScreen>
#include <QFile>
#include <QTest>

#include "RawSharedMemoryRead.h"

#include <benchmark/benchmark.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <stdexcept>

namespace {

QRect areaOf(const benchmark::State &state)
{
    return QRect(0, 0, int(state.range(0)), int(state.range(1)));
}

TopLeftRect selection(const benchmark::State &state)
{
    return TopLeftRect::fromRectF(QRectF(areaOf(state)));
}

// The first reads of a large area of a fresh X server are many times
// slower than the later ones; no row should time them.
constexpr int warmUpTicks = 5;

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// User plus system time of the X server, from /proc; 0 when unknown.
double serverCpuMs()
{
    static const QByteArray pid = qgetenv("BENCH_X_SERVER_PID");
    if (pid.isEmpty())
        return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // Fields 14 and 15 of stat (utime, stime); the split starts at field 3.
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks * 1e3 / double(sysconf(_SC_CLK_TCK));
}

// The floor's CPU per tick, by area width, for the ratios of later rows.
struct Cost {
    double app = 0;
    double server = 0;
};
std::map<long, Cost> &floorCosts()
{
    static std::map<long, Cost> costs;
    return costs;
}

// Times the loop's CPU, app and server, and reports it per tick and against
// the floor.
class CpuMeter
{
public:
    explicit CpuMeter(benchmark::State &state) : m_state(state), m_app(processCpuMs()), m_server(serverCpuMs()) { }

    Cost finish(bool isFloor = false)
    {
        const double ticks = double(std::max<benchmark::IterationCount>(m_state.iterations(), 1));
        const Cost cost{(processCpuMs() - m_app) / ticks, (serverCpuMs() - m_server) / ticks};
        m_state.counters["app_cpu_ms"] = cost.app;
        m_state.counters["x_cpu_ms"] = cost.server;
        if (isFloor)
            floorCosts()[m_state.range(0)] = cost;
        const auto floor = floorCosts().find(m_state.range(0));
        if (floor != floorCosts().end() && floor->second.app > 0) {
            m_state.counters["app_vs_floor"] = cost.app / floor->second.app;
            m_state.counters["app_x_vs_floor"] =
                (cost.app + cost.server) / (floor->second.app + floor->second.server);
        }
        return cost;
    }

private:
    benchmark::State &m_state;
    double m_app;
    double m_server;
};

// A client that draws one pixel of the root with the colour already there.
class SamePixelPainter
{
public:
    explicit SamePixelPainter(const QPoint &at) : m_at(at)
    {
        m_connection = connectToRoot(m_root);
        xcb_get_image_reply_t *pixel = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(at.x()), int16_t(at.y()), 1, 1,
                          ~0u),
            nullptr);
        uint32_t colour = 0;
        if (pixel && xcb_get_image_data_length(pixel) >= 4)
            std::memcpy(&colour, xcb_get_image_data(pixel), 4);
        std::free(pixel);
        m_gc = xcb_generate_id(m_connection);
        const uint32_t values[] = {colour & 0xffffff, XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS};
        xcb_create_gc(m_connection, m_gc, m_root, XCB_GC_FOREGROUND | XCB_GC_SUBWINDOW_MODE, values);
    }
    ~SamePixelPainter() { xcb_disconnect(m_connection); }

    // Returns once the server has drawn it.
    void paint()
    {
        const xcb_rectangle_t dot{int16_t(m_at.x()), int16_t(m_at.y()), 1, 1};
        xcb_poly_fill_rectangle(m_connection, m_root, m_gc, 1, &dot);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    QPoint m_at;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_gcontext_t m_gc = 0;
};

// The floor: one raw shared-memory read, compared where the server wrote it.
PixelRows readFloor(RawSharedMemoryRead &floor)
{
    const QRect &area = floor.area();
    return {floor.read(), std::ptrdiff_t(area.width()) * 4, area.width(), area.height()};
}

// A model that watches the area, holds its reference and has ticked a few times.
std::shared_ptr<ImageModel> watching(const TopLeftRect &rect, ScreenGrabber &grabber)
{
    auto model = std::make_shared<ImageModel>();
    model->setScreenshotSelectedRect(rect);
    referenceCaptureTick(*model, grabber);
    for (int i = 0; i < warmUpTicks; ++i)
        monitorTick(*model, grabber);
    return model;
}

// The preview as the main window shows it, painting every tick.
struct ShownPreview {
    explicit ShownPreview(const std::shared_ptr<ImageModel> &model) : view(model)
    {
        // Below the watched area where the screen has room (run on a screen
        // taller than the area, e.g. 3840x2400): a preview inside the area
        // shows a new picture after the reference, a change that then stays.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        view.setGeometry(40, screen.bottom() - 230, 360, 220);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            throw std::runtime_error("the preview was never shown");
        settle();
    }
    // Runs the queued model follow-up, the repaint and its flush to the server.
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    ImageView view;
};

void Floor(benchmark::State &state)
{
    RawSharedMemoryRead floor(areaOf(state));
    SamePixelPainter painter(areaOf(state).topLeft());
    const PixelRows first = readFloor(floor);
    QImage reference(QSize(first.width, first.height), QImage::Format_RGB32);
    std::memcpy(reference.bits(), first.bits, reference.sizeInBytes());
    const PixelRows referenceRows{reference.constBits(), reference.bytesPerLine(), reference.width(),
                                  reference.height()};
    for (int i = 0; i < warmUpTicks; ++i)
        largestChannelDifference(referenceRows, readFloor(floor));
    CpuMeter meter(state);
    for (auto _ : state) {
        painter.paint();
        benchmark::DoNotOptimize(largestChannelDifference(referenceRows, readFloor(floor)));
    }
    meter.finish(true);
}

void CaptureAndCompare(benchmark::State &state)
{
    auto grabber = ScreenGrabber::create();
    SamePixelPainter painter(areaOf(state).topLeft());
    const QImage reference = Screen::screenshot(selection(state), *grabber);
    for (int i = 0; i < warmUpTicks; ++i)
        didScreenshotChange(reference, Screen::screenshot(selection(state), *grabber));
    CpuMeter meter(state);
    for (auto _ : state) {
        painter.paint();
        const QImage capture = Screen::screenshot(selection(state), *grabber);
        benchmark::DoNotOptimize(didScreenshotChange(reference, capture));
    }
    meter.finish();
}

// Ticks `model` once per iteration, painting the area first when `changing`
// and settling the preview when there is one; counts the ticks that read.
void tickLoop(benchmark::State &state, ImageModel &model, ScreenGrabber &grabber, bool changing,
              ShownPreview *preview)
{
    SamePixelPainter painter(areaOf(state).topLeft());
    if (!changing && preview)
        preview->settle();
    qint64 lastKey = model.liveImgObj().cacheKey();
    double reads = 0;
    CpuMeter meter(state);
    for (auto _ : state) {
        if (changing)
            painter.paint();
        monitorTick(model, grabber);
        if (preview)
            preview->settle();
        if (model.liveImgObj().cacheKey() != lastKey)
            ++reads;
        lastKey = model.liveImgObj().cacheKey();
    }
    meter.finish();
    state.counters["reads_per_tick"] = reads / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void MonitorTick(benchmark::State &state)
{
    auto grabber = ScreenGrabber::create();
    auto model = watching(selection(state), *grabber);
    if (model->goldenImgObj().isNull()) {
        state.SkipWithError("capture failed: is the X screen large enough?");
        return;
    }
    tickLoop(state, *model, *grabber, true, nullptr);
}

void MonitorTickPainting(benchmark::State &state)
{
    auto grabber = ScreenGrabber::create();
    auto model = watching(selection(state), *grabber);
    ShownPreview preview(model);
    tickLoop(state, *model, *grabber, true, &preview);
}

void StillScreenTick(benchmark::State &state)
{
    auto grabber = ScreenGrabber::create();
    auto model = watching(selection(state), *grabber);
    ShownPreview preview(model);
    // The reference again, with the preview on screen, as a new selection
    // would take it: the area is still from there on.
    model->setGoldenImgObj(QImage());
    referenceCaptureTick(*model, *grabber);
    for (int i = 0; i < warmUpTicks; ++i) {
        monitorTick(*model, *grabber);
        preview.settle();
    }
    tickLoop(state, *model, *grabber, false, &preview);
}

void PreviewScale(benchmark::State &state)
{
    auto grabber = ScreenGrabber::create();
    const QImage capture = Screen::screenshot(selection(state), *grabber);
    const QSize drawn = capture.size().scaled(QSize(358, 218), Qt::KeepAspectRatio);
    CpuMeter meter(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(PreviewScaler::scaled(capture, drawn).constBits());
    meter.finish();
}

QByteArray statusLine(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0);
    }
    return {};
}

// Resident memory over a long run of changing ticks with the preview shown:
// flat once the first ticks have set up their buffers, and (run alone, for
// the peak) at most three full-size frames above the process's own.
void MonitorTickSoak(benchmark::State &state)
{
    constexpr int soakWarmUpTicks = 200;
    auto grabber = ScreenGrabber::create();
    auto model = watching(selection(state), *grabber);
    ShownPreview preview(model);
    SamePixelPainter painter(areaOf(state).topLeft());
    for (int i = 0; i < soakWarmUpTicks; ++i) {
        painter.paint();
        monitorTick(*model, *grabber);
        preview.settle();
    }
    const double afterWarmUp = statusLine("VmRSS:").toDouble();
    for (auto _ : state) {
        painter.paint();
        monitorTick(*model, *grabber);
        preview.settle();
    }
    const double frameKiB = double(state.range(0)) * double(state.range(1)) * 4 / 1024;
    state.counters["rss_warm_MiB"] = afterWarmUp / 1024;
    state.counters["rss_end_MiB"] = statusLine("VmRSS:").toDouble() / 1024;
    state.counters["rss_peak_MiB"] = statusLine("VmHWM:").toDouble() / 1024;
    state.counters["rss_growth_KiB"] = statusLine("VmRSS:").toDouble() - afterWarmUp;
    state.counters["frame_MiB"] = frameKiB / 1024;
}

double smallest(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

void sizes(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
    benchmark->ComputeStatistics("min", smallest);
}

} // namespace

// The floor runs first: every later row of the same size divides by it.
BENCHMARK(Floor)->Apply(sizes);
BENCHMARK(CaptureAndCompare)->Apply(sizes);
BENCHMARK(MonitorTick)->Apply(sizes);
BENCHMARK(MonitorTickPainting)->Apply(sizes);
BENCHMARK(StillScreenTick)->Apply(sizes);
BENCHMARK(PreviewScale)->Apply(sizes);
BENCHMARK(MonitorTickSoak)->Args({1920, 1080})->Args({3840, 2160})->Iterations(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
