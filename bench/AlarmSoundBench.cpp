// What the alarm costs, against baselines from the same run. Needs a sound
// server (PULSE_SERVER), like the alarm tests.
//   IdleSecond    baseline: one second of the event loop, nothing playing.
//   PlayingSecond one second of the event loop while the clip plays.
//   MakePlayer    baseline: reading and decoding the whole clip.
//   Alarm         one playDogSound(): that, plus converting the clip and
//                 opening and starting a stream (the monitoring loop may do
//                 this every 1.5 s).
// The two seconds are measured in process CPU time (sound server client
// threads included); their "core" counter is CPU time over wall time.
#include "BenchClock.h"
#include "monitor/AlarmSound.h"
#include "platform/AppResources.h"
#include "platform/AudioPlayer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

const QString clipName = QStringLiteral("barks_with_echo_spg");

void measureSeconds(benchmark::State &state)
{
    double cpu = 0;
    for (auto _ : state) {
        const double start = processCpuSeconds();
        runEventLoop(1000);
        cpu += processCpuSeconds() - start;
    }
    state.counters["core"] = benchmark::Counter(cpu / double(state.iterations()));
}

QString clipPath()
{
    return AppResources::findResource(clipName, QStringLiteral("mp3"));
}

void MakePlayer(benchmark::State &state)
{
    QString error;
    for (auto _ : state)
        benchmark::DoNotOptimize(AudioPlayer::fromFile(clipPath(), &error));
}

void Alarm(benchmark::State &state)
{
    for (auto _ : state)
        playDogSound();
    runEventLoop(100);
}

void IdleSecond(benchmark::State &state)
{
    measureSeconds(state);
}

void PlayingSecond(benchmark::State &state)
{
    QString error;
    auto player = AudioPlayer::fromFile(clipPath(), &error);
    player->setNumberOfLoops(1000);
    player->play();
    runEventLoop(200);
    measureSeconds(state);
}

} // namespace

BENCHMARK(IdleSecond)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(PlayingSecond)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(MakePlayer)->Unit(benchmark::kMicrosecond);
BENCHMARK(Alarm)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
