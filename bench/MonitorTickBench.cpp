// One capture tick of a monitoring run, against the capture and the
// comparison alone, and a long run's resident memory. Needs an X server
// whose screen holds a 3840x2160 rectangle (e.g. Xvfb -screen 0 3840x2160x24).
#include "monitor/ImageDiff.h"
#include "monitor/ImageModel.h"
#include "monitor/MonitoringLoop.h"
#include "platform/Screen.h"
#include "platform/ScreenGrabber.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

namespace {

TopLeftRect selection(const benchmark::State &state)
{
    return {0, 0, double(state.range(0)), double(state.range(1))};
}

// The first reads of a large area of a fresh X server are many times
// slower than the later ones; neither benchmark should time them.
constexpr int warmUpTicks = 5;

// A model that monitors `rect`, holds its reference and has ticked a few times.
std::shared_ptr<ImageModel> watching(const TopLeftRect &rect, ScreenGrabber &grabber)
{
    auto model = std::make_shared<ImageModel>();
    model->setScreenshotSelectedRect(rect);
    referenceCaptureTick(*model, grabber);
    for (int i = 0; i < warmUpTicks; ++i)
        monitorTick(*model, grabber);
    return model;
}

double residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

void BM_MonitorTick(benchmark::State &state)
{
    auto grabber = ScreenGrabber::create();
    auto model = watching(selection(state), *grabber);
    if (model->goldenImgObj().isNull()) {
        state.SkipWithError("capture failed: is the X screen large enough?");
        return;
    }
    for (auto _ : state)
        monitorTick(*model, *grabber);
}

void BM_CaptureAndCompare(benchmark::State &state)
{
    auto grabber = ScreenGrabber::create();
    const QImage reference = Screen::screenshot(selection(state), *grabber);
    for (int i = 0; i < warmUpTicks; ++i)
        didScreenshotChange(reference, Screen::screenshot(selection(state), *grabber));
    for (auto _ : state) {
        const QImage capture = Screen::screenshot(selection(state), *grabber);
        benchmark::DoNotOptimize(didScreenshotChange(reference, capture));
    }
}

// Resident memory must stay flat over a long run once the first ticks have
// set up their buffers.
void BM_MonitorTickSoak(benchmark::State &state)
{
    constexpr int soakWarmUpTicks = 200;
    auto grabber = ScreenGrabber::create();
    auto model = watching(selection(state), *grabber);
    for (int i = 0; i < soakWarmUpTicks; ++i)
        monitorTick(*model, *grabber);
    const double afterWarmUp = residentKiB();
    for (auto _ : state)
        monitorTick(*model, *grabber);
    const double atEnd = residentKiB();
    state.counters["rss_warm_KiB"] = afterWarmUp;
    state.counters["rss_end_KiB"] = atEnd;
    state.counters["rss_growth_KiB"] = atEnd - afterWarmUp;
}

} // namespace

BENCHMARK(BM_MonitorTick)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureAndCompare)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonitorTickSoak)->Args({1920, 1080})->Iterations(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
