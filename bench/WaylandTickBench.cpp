// A monitoring tick on Wayland against the X11 tick on a screen of the same
// size, in one run, and what the screen cast costs between ticks.
//
// Runs on Qt's wayland platform on a desktop with the ScreenCast portal (the
// tests' headless sway, 1920x1080), with TARNWICK_X11_DISPLAY naming an X
// server whose screen is 1920x1080 too (the tests' Xvfb). From a build:
//
//   TARNWICK_X11_DISPLAY=$DISPLAY tests/wayland/on-wayland.sh build/bench/WaylandTickBench
//
// - BM_Tick/x11 and BM_Tick/wayland: one monitorTick() of a whole 1080p
//   monitor. Goal: the Wayland tick within 1.5 x the X11 tick.
// - BM_CastBetweenTicks/still and /animated: this process's CPU time per
//   second of wall time while the cast runs and nothing reads it, with the
//   screen still and while another process (this program, started with
//   --animate) repaints a window at 60 fps on the watched monitor. Goal:
//   under 1 % of one core (cpu_percent) on frames no tick reads.
#include "BenchClock.h"
#include "monitor/ImageModel.h"
#include "monitor/MonitoringLoop.h"
#include "platform/ScreenGrabber.h"
#include "platform/x11/X11ScreenGrabber.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

const TopLeftRect wholeMonitor{0, 0, 1920, 1080};
constexpr int warmUpTicks = 5;

// A window that repaints itself in a new colour at every frame of a 60 Hz
// timer: what a video or an animation does on the monitor.
class Animation : public QWidget
{
public:
    Animation()
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        resize(400, 300);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            ++m_step;
            update();
        });
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.start(1000 / 60);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), QColor::fromHsv(int(m_step * 3 % 360), 200, 200));
    }

private:
    QTimer m_timer;
    quint64 m_step = 0;
};

std::unique_ptr<ScreenGrabber> grabberFor(int kind)
{
    // The portal backend tears the previous benchmark's cast down after it
    // has answered; a new cast of the same monitor in the meantime fails.
    runEventLoop(1500);
    if (kind == 0)
        return std::make_unique<X11ScreenGrabber>();
    return ScreenGrabber::create();
}

// A model watching the whole monitor that holds its reference; on Wayland
// the cast starts first and the first frame comes with the next change.
std::shared_ptr<ImageModel> watching(ScreenGrabber &grabber)
{
    auto model = std::make_shared<ImageModel>();
    model->setScreenshotSelectedRect(wholeMonitor);
    QWidget nudge;
    nudge.resize(50, 50);
    QElapsedTimer waited;
    waited.start();
    while (model->goldenImgObj().isNull() && waited.elapsed() < 10000) {
        nudge.setVisible(!nudge.isVisible());
        runEventLoop(100);
        referenceCaptureTick(*model, grabber);
    }
    for (int i = 0; i < warmUpTicks; ++i)
        monitorTick(*model, grabber);
    return model;
}

void BM_Tick(benchmark::State &state)
{
    auto grabber = grabberFor(int(state.range(0)));
    auto model = watching(*grabber);
    if (model->goldenImgObj().isNull()) {
        state.SkipWithError("no capture: is the X screen / the Wayland monitor 1920x1080?");
        return;
    }
    for (auto _ : state)
        monitorTick(*model, *grabber);
    state.SetLabel(state.range(0) == 0 ? "x11" : "wayland");
}

void BM_CastBetweenTicks(benchmark::State &state)
{
    auto grabber = grabberFor(1);
    auto model = watching(*grabber);
    if (model->goldenImgObj().isNull()) {
        state.SkipWithError("no capture from the screen cast");
        return;
    }
    // In a process of its own, so that its painting is not counted here.
    QProcess animation;
    if (state.range(0)) {
        animation.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--animate")});
        animation.waitForStarted();
    }
    runEventLoop(1500);
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double before = processCpuSeconds();
        runEventLoop(5000);
        cpu += processCpuSeconds() - before;
        wall += double(clock.nsecsElapsed()) / 1e9;
    }
    state.counters["cpu_percent"] = 100 * cpu / wall;
    state.SetLabel(state.range(0) ? "animated" : "still");
    if (animation.state() != QProcess::NotRunning) {
        animation.kill();
        animation.waitForFinished();
    }
}

} // namespace

BENCHMARK(BM_Tick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CastBetweenTicks)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    // X11ScreenGrabber reads $DISPLAY; Qt itself stays on Wayland.
    if (const char *x11 = std::getenv("TARNWICK_X11_DISPLAY"))
        setenv("DISPLAY", x11, 1);
    QApplication app(argc, argv);
    if (QCoreApplication::arguments().contains(QStringLiteral("--animate"))) {
        Animation animation;
        animation.show();
        return QApplication::exec();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
