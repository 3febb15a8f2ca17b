// Capture of a desktop rectangle through Screen::screenshot against the floor
// of what X11 allows: a raw MIT-SHM read of the same rectangle plus one copy
// into an image, measured in the same run. QScreen::grabWindow is shown for
// reference. Needs an X server on $DISPLAY at least 1920x1080 in size.

#include "platform/Screen.h"
#include "platform/ScreenGrabber.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include "RawSharedMemoryRead.h"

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

// The baseline: one raw shared-memory read and the one copy that makes a QImage.
QImage rawCapture(RawSharedMemoryRead &raw)
{
    const std::uint8_t *pixels = raw.read();
    QImage image(raw.area().size(), QImage::Format_RGB32);
    std::memcpy(image.bits(), pixels, raw.bytes());
    return image;
}

void rawSharedMemory(benchmark::State &state)
{
    RawSharedMemoryRead raw(areaOf(state));
    for (auto _ : state) {
        const QImage image = rawCapture(raw);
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
