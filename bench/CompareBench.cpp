// How fast the change measure streams through two captures, against memcmp
// of the same two images as the baseline. Both start each iteration with the
// images out of every cache level, as they are after 1.5 seconds of other
// work: the capture timer never finds them warm.

#include "monitor/ImageDiff.h"

#include <benchmark/benchmark.h>

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#else
#include <vector>
#endif

namespace {

struct ImagePair
{
    QImage left;
    QImage right;
};

ImagePair identicalPair(const benchmark::State &state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    ImagePair pair{QImage(width, height, QImage::Format_RGB32), QImage(width, height, QImage::Format_RGB32)};
    pair.left.fill(QColor(40, 90, 160));
    pair.right.fill(QColor(40, 90, 160));
    return pair;
}

#if defined(__x86_64__) || defined(__i386__)
void evict(const QImage &image)
{
    constexpr qsizetype cacheLine = 64;
    const uchar *bits = image.constBits();
    for (qsizetype offset = 0; offset < image.sizeInBytes(); offset += cacheLine)
        _mm_clflush(bits + offset);
    _mm_mfence();
}
#else
// Without a cache-line flush, push the images out by streaming through a
// buffer larger than any last-level cache we expect to run on.
void evict(const QImage &)
{
    static std::vector<unsigned char> sweep(512u << 20);
    for (std::size_t i = 0; i < sweep.size(); i += 64)
        sweep[i] += 1;
    benchmark::ClobberMemory();
}
#endif

void evict(const ImagePair &pair)
{
    evict(pair.left);
    evict(pair.right);
}

void compareImages(benchmark::State &state)
{
    const ImagePair pair = identicalPair(state);
    const ImageDiff diff;
    for (auto _ : state) {
        state.PauseTiming();
        evict(pair);
        state.ResumeTiming();
        benchmark::DoNotOptimize(diff.compare(pair.left, pair.right));
    }
    state.SetBytesProcessed(state.iterations() * 2 * pair.left.sizeInBytes());
}

void memcmpImages(benchmark::State &state)
{
    const ImagePair pair = identicalPair(state);
    for (auto _ : state) {
        state.PauseTiming();
        evict(pair);
        state.ResumeTiming();
        benchmark::DoNotOptimize(std::memcmp(pair.left.constBits(), pair.right.constBits(), pair.left.sizeInBytes()));
    }
    state.SetBytesProcessed(state.iterations() * 2 * pair.left.sizeInBytes());
}

void captureSizes(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Args({200, 100})->Args({1920, 1080})->Args({3840, 2160});
    benchmark->UseRealTime()->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(memcmpImages)->Apply(captureSizes);
BENCHMARK(compareImages)->Apply(captureSizes);

BENCHMARK_MAIN();
