// Flate with a PNG predictor against plain zlib inflate on the same
// compressed data: a 1200 x 800 RGB image whose rows use every PNG filter
// type. Throughput is counted in decoded image bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/mem.h"
#include "filters/flate_filter.h"

using namespace vex;

namespace {

constexpr int kColumns = 1200, kRows = 800, kColors = 3;
constexpr size_t kRowBytes = static_cast<size_t>(kColumns) * kColors;

struct Data {
  std::vector<uint8_t> compressed;
  size_t filteredSize = 0;
};

uint8_t paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

const Data& data() {
  static Data d = [] {
    Data out;
    std::vector<uint8_t> image(kRowBytes * kRows), filtered;
    uint32_t s = 1;
    for (size_t i = 0; i < image.size(); ++i) {
      s = s * 1664525u + 1013904223u;
      size_t x = i % kRowBytes, y = i / kRowBytes;
      image[i] = static_cast<uint8_t>((x / 3 + y) / 4 + ((s >> 24) & 7));
    }
    std::vector<uint8_t> prev(kRowBytes, 0);
    for (int y = 0; y < kRows; ++y) {
      const uint8_t* cur = &image[y * kRowBytes];
      int tag = y % 5;
      filtered.push_back(static_cast<uint8_t>(tag));
      for (size_t x = 0; x < kRowBytes; ++x) {
        int left = x >= kColors ? cur[x - kColors] : 0, up = prev[x], ul = x >= kColors ? prev[x - kColors] : 0;
        int pred = tag == 1 ? left : tag == 2 ? up : tag == 3 ? (left + up) / 2 : tag == 4 ? paeth(left, up, ul) : 0;
        filtered.push_back(static_cast<uint8_t>(cur[x] - pred));
      }
      std::memcpy(prev.data(), cur, kRowBytes);
    }
    uLongf size = compressBound(static_cast<uLong>(filtered.size()));
    out.compressed.resize(size);
    compress2(out.compressed.data(), &size, filtered.data(), static_cast<uLong>(filtered.size()), 6);
    out.compressed.resize(size);
    out.filteredSize = filtered.size();
    return out;
  }();
  return d;
}

void BM_ZlibInflate(benchmark::State& state) {
  const Data& d = data();
  std::vector<uint8_t> out(d.filteredSize);
  for (auto _ : state) {
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    inflateInit(&zs);
    zs.next_in = const_cast<Bytef*>(d.compressed.data());
    zs.avail_in = static_cast<uInt>(d.compressed.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRowBytes * kRows);
}

// The image code reads one row per call.
void BM_FlatePredictor15(benchmark::State& state) {
  const Data& d = data();
  std::vector<uint8_t> row(kRowBytes);
  for (auto _ : state) {
    // Borrowed input, as zlib's side reads it in place too.
    FlateFilter f(d.compressed.data(), static_cast<int32_t>(d.compressed.size()), 1);
    f.init(15, kColumns, kColors, 8);
    size_t total = 0;
    while (int32_t got = f.read(row.data(), static_cast<int32_t>(kRowBytes))) total += static_cast<size_t>(got);
    if (total != kRowBytes * kRows) state.SkipWithError("short decode");
    benchmark::DoNotOptimize(row.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRowBytes * kRows);
}

}  // namespace

BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatePredictor15)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
