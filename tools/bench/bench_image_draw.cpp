// Throughput of the image drawers on a 2000 x 2000 source: scaled draws
// (point sampled and filtered) and affine draws (area average and area
// interpolation, under a 30-degree rotation), reduced to 0.37 and magnified
// to 2.6, for 8-bit and 32-bit rasters. Counters give destination and source
// megapixels per second.
//   bench_image_draw --benchmark_filter=...
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "raster/raster32.h"
#include "raster/raster8.h"

using namespace vex;

namespace {

constexpr int kSource = 2000;
// Magnified draws go into a window of this size (the image is clipped to it).
constexpr int kWindow = 3000;

Fixed26 fx(double v) { return static_cast<Fixed26>(std::llround(v * 67108864.0)); }

template <class R>
const R& source() {
  static const R* r = [] {
    R* s = new R();
    s->init(kSource, kSource);
    std::mt19937 rng(1);
    for (int y = 0; y < kSource; ++y)
      for (int64_t x = 0; x < s->rowBytes(); ++x)
        s->rowAt(y)[x] = static_cast<uint8_t>(((x * 7 + y * 3) & 255) ^ (rng() & 15));
    if (s->bitsPerPixel == 32)
      for (int y = 0; y < kSource; ++y)
        for (int x = 0; x < kSource; ++x) s->rowAt(y)[x * 4 + 3] = 255;
    return s;
  }();
  return *r;
}

int destSize(double scale) {
  const int full = static_cast<int>(std::ceil(kSource * scale));
  return full < kWindow ? full : kWindow;
}

void setCounters(benchmark::State& state, int dest) {
  const double destPixels = double(dest) * dest * state.iterations();
  state.counters["dest_MP/s"] = benchmark::Counter(destPixels / 1e6, benchmark::Counter::kIsRate);
  state.counters["source_MP/s"] =
      benchmark::Counter(double(kSource) * kSource * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

// range(0): scale in hundredths; range(1): 0 point sampled, 1 filtered.
template <class R>
void scaledDraw(benchmark::State& state) {
  const double scale = state.range(0) / 100.0;
  const R& src = source<R>();
  const int n = destSize(scale);
  R dest;
  dest.init(n, n);
  const FixedRect rect{0, 0, fx(kSource * scale), fx(kSource * scale)};
  src.drawScaled(rect, &dest);  // first touch of the destination's pages
  for (auto _ : state) {
    const int32_t r = state.range(1) ? src.drawScaledSmooth(rect, &dest) : src.drawScaled(rect, &dest);
    benchmark::DoNotOptimize(r);
  }
  setCounters(state, n);
}

// range(0): scale in hundredths; range(1): 0 area average, 1 area
// interpolation. The rotated image is centred on the destination.
template <class R>
void affineDraw(benchmark::State& state) {
  const double scale = state.range(0) / 100.0, a = M_PI / 6;
  const R& src = source<R>();
  const double extent = kSource * scale * (std::cos(a) + std::sin(a));
  const int n = std::min<int>(static_cast<int>(std::ceil(extent)), kWindow);
  R dest;
  dest.init(n, n);
  const double c = std::cos(a) * scale, s = std::sin(a) * scale, half = kSource / 2.0;
  // Source centre onto the destination centre.
  const Matrix m{fx(c), fx(s), fx(-s), fx(c), fx(n / 2.0 - (c * half - s * half)), fx(n / 2.0 - (s * half + c * half))};
  const int32_t origin[2] = {0, 0};
  src.drawAffine(m, origin, &dest);  // first touch of the destination's pages
  for (auto _ : state) {
    const int32_t r = state.range(1) ? src.drawAffineSmooth(m, origin, &dest) : src.drawAffine(m, origin, &dest);
    benchmark::DoNotOptimize(r);
  }
  setCounters(state, n);
}

#define IMAGE_DRAW_ARGS ->Args({37, 0})->Args({37, 1})->Args({260, 0})->Args({260, 1})->Unit(benchmark::kMillisecond)

BENCHMARK(scaledDraw<Raster8>) IMAGE_DRAW_ARGS;
BENCHMARK(scaledDraw<Raster32>) IMAGE_DRAW_ARGS;
BENCHMARK(affineDraw<Raster8>) IMAGE_DRAW_ARGS;
BENCHMARK(affineDraw<Raster32>) IMAGE_DRAW_ARGS;

}  // namespace

BENCHMARK_MAIN();
