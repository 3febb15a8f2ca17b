// Capture of a desktop rectangle through Screen::screenshot against the floor
// of what X11 allows: a raw MIT-SHM read of the same rectangle plus one copy
// into an image, measured in the same run. QScreen::grabWindow is shown for
// reference. Needs an X server on $DISPLAY at least 1920x1080 in size.

#include "platform/Screen.h"
#include "platform/ScreenGrabber.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <benchmark/benchmark.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

namespace {

QRect areaOf(const benchmark::State &state)
{
    return QRect(0, 0, int(state.range(0)), int(state.range(1)));
}

// The baseline, kept apart from the application's grabber on purpose.
class RawSharedMemoryCapture
{
public:
    explicit RawSharedMemoryCapture(const QRect &area) : m_area(area)
    {
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        auto roots = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&roots);
        m_root = roots.data->root;
        m_bytes = std::size_t(area.width()) * std::size_t(area.height()) * 4;
        const int shmId = shmget(IPC_PRIVATE, m_bytes, IPC_CREAT | 0600);
        m_address = shmat(shmId, nullptr, SHM_RDONLY);
        m_segment = xcb_generate_id(m_connection);
        xcb_generic_error_t *error =
            xcb_request_check(m_connection, xcb_shm_attach_checked(m_connection, m_segment, shmId, false));
        shmctl(shmId, IPC_RMID, nullptr);
        if (error)
            throw std::runtime_error("MIT-SHM attach failed");
    }

    ~RawSharedMemoryCapture()
    {
        xcb_shm_detach(m_connection, m_segment);
        shmdt(m_address);
        xcb_disconnect(m_connection);
    }

    QImage capture()
    {
        auto *reply = xcb_shm_get_image_reply(
            m_connection,
            xcb_shm_get_image(m_connection, m_root, 0, 0, uint16_t(m_area.width()), uint16_t(m_area.height()), ~0u,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment, 0),
            nullptr);
        std::free(reply);
        QImage image(m_area.size(), QImage::Format_RGB32);
        std::memcpy(image.bits(), m_address, m_bytes);
        return image;
    }

private:
    QRect m_area;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_shm_seg_t m_segment = 0;
    void *m_address = nullptr;
    std::size_t m_bytes = 0;
};

void rawSharedMemory(benchmark::State &state)
{
    RawSharedMemoryCapture raw(areaOf(state));
    for (auto _ : state) {
        const QImage image = raw.capture();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void screenshot(benchmark::State &state)
{
    const auto grabber = ScreenGrabber::create();
    const TopLeftRect rect = TopLeftRect::fromRectF(areaOf(state));
    for (auto _ : state) {
        const QImage image = Screen::screenshot(rect, *grabber);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void qscreenGrabWindow(benchmark::State &state)
{
    const QRect area = areaOf(state);
    QScreen *screen = QGuiApplication::primaryScreen();
    for (auto _ : state) {
        const QPixmap pixmap = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        benchmark::DoNotOptimize(pixmap.cacheKey());
    }
}

void sizes(benchmark::internal::Benchmark *benchmark)
{
    // The warm-up lets the first benchmark of the run settle the heap as the
    // others find it.
    benchmark->Args({1920, 1080})->Args({400, 300})->MinWarmUpTime(0.2);
    benchmark->UseRealTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(rawSharedMemory)->Apply(sizes);
BENCHMARK(screenshot)->Apply(sizes);
BENCHMARK(qscreenGrabWindow)->Apply(sizes);

// Prints each capture's time as a multiple of the raw baseline of the same size.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            const std::string name = run.benchmark_name();
            const auto slash = name.find('/');
            m_times[name.substr(slash)][name.substr(0, slash)] = run.GetAdjustedRealTime();
        }
    }

    void printRatios() const
    {
        for (const auto &[size, times] : m_times) {
            const auto baseline = times.find("rawSharedMemory");
            if (baseline == times.end())
                continue;
            for (const auto &[name, time] : times)
                std::printf("%s%s: %.2fx raw MIT-SHM\n", name.c_str(), size.c_str(), time / baseline->second);
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> m_times;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
