// Flate with a PNG predictor against one-call zlib inflate of the same
// compressed data (into a buffer of the decoded size), in CPU time:
// - a 1200 x 800 RGB image whose rows use every PNG filter type in turn;
// - a smoother 1200 x 800 RGB image whose rows each take the filter with the
//   least sum of absolute differences, as PNG writers choose (mostly Paeth
//   and Up);
// - the FlateDecode streams with a PNG predictor of the shared corpus: the
//   largest few one by one and all of them (images and cross-reference
//   streams) together.
// The synthetic images are read one row per call, as the image code does;
// corpus streams in one read of their decoded size, as a drain with a right
// size hint does. For single streams FlateWindow reads the same without the
// predictor: what reading through the filter's window costs by itself.
// Prints the predictor / inflate time ratio of each pair:
// the medians of the benchmarks, then (more robust on a busy machine) the
// median ratio of paired rounds, each timing one pass of both.
// Throughput is counted in decoded bytes (tag bytes included for inflate).
//
// usage: bench_flate [CORPUS_DIR] [--rounds=N] [benchmark options]
// (default corpus: ../shared/corpus beside the source tree; without one only
// the synthetic images run). Medians of repetitions interleaved at random
// compare best: --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "api/document_file.h"
#include "base/mem.h"
#include "corpus_dir.h"
#include "document/copy/object_copy.h"
#include "document/file/object_walk.h"
#include "filters/flate_filter.h"

using namespace vex;

namespace {

struct Stream {
  std::string name;
  std::vector<uint8_t> compressed;
  int predictor = 15, columns = 1, colors = 1, bpc = 8;
  size_t inflatedSize = 0;  // with the tag bytes
  size_t decodedSize = 0;   // after the predictor
  size_t readSize = 0;      // bytes per read call
};

uint8_t paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

size_t inflatedLength(const std::vector<uint8_t>& coded) {
  z_stream zs;
  std::memset(&zs, 0, sizeof zs);
  if (inflateInit(&zs) != Z_OK) return 0;
  zs.next_in = const_cast<Bytef*>(coded.data());
  zs.avail_in = static_cast<uInt>(coded.size());
  std::vector<uint8_t> chunk(1 << 16);
  size_t total = 0;
  int rc = Z_OK;
  while (rc == Z_OK) {
    zs.next_out = chunk.data();
    zs.avail_out = static_cast<uInt>(chunk.size());
    rc = inflate(&zs, Z_NO_FLUSH);
    total += chunk.size() - zs.avail_out;
  }
  inflateEnd(&zs);
  return rc == Z_STREAM_END ? total : 0;
}

// A 1200 x 800 RGB image, PNG-filtered and compressed. mix: rows take the
// filter of least absolute difference sum (else every type in turn); the
// chosen tags are counted in tags.
Stream syntheticImage(bool mix, int tags[5]) {
  constexpr int kColumns = 1200, kRows = 800, kColors = 3;
  constexpr size_t kRowBytes = static_cast<size_t>(kColumns) * kColors;
  std::vector<uint8_t> image(kRowBytes * kRows), filtered;
  uint32_t s = 1;
  for (size_t i = 0; i < image.size(); ++i) {
    s = s * 1664525u + 1013904223u;
    size_t x = i % kRowBytes, y = i / kRowBytes, c = x % 3;
    if (mix)  // shading in each colour with a little noise, as in photographs
      image[i] = static_cast<uint8_t>((x / 3) * (c + 1) / 9 + y * (3 - c) / 7 + (x / 3 * y) / 4000 + ((s >> 24) & 3));
    else
      image[i] = static_cast<uint8_t>((x / 3 + y) / 4 + ((s >> 24) & 7));
  }
  std::vector<uint8_t> prev(kRowBytes, 0), row(kRowBytes), best(kRowBytes);
  for (int y = 0; y < kRows; ++y) {
    const uint8_t* cur = &image[y * kRowBytes];
    int chosen = y % 5;
    long bestSum = -1;
    for (int tag = 0; tag <= 4; ++tag) {
      if (!mix && tag != chosen) continue;
      long sum = 0;
      for (size_t x = 0; x < kRowBytes; ++x) {
        int left = x >= kColors ? cur[x - kColors] : 0, up = prev[x], ul = x >= kColors ? prev[x - kColors] : 0;
        int pred = tag == 1 ? left : tag == 2 ? up : tag == 3 ? (left + up) / 2 : tag == 4 ? paeth(left, up, ul) : 0;
        row[x] = static_cast<uint8_t>(cur[x] - pred);
        sum += std::abs(static_cast<int8_t>(row[x]));
      }
      if (bestSum < 0 || sum < bestSum) {
        bestSum = sum;
        chosen = tag;
        best = row;
      }
    }
    ++tags[chosen];
    filtered.push_back(static_cast<uint8_t>(chosen));
    filtered.insert(filtered.end(), best.begin(), best.end());
    std::memcpy(prev.data(), cur, kRowBytes);
  }
  Stream out;
  out.name = mix ? "mixed_rows" : "every_filter";
  uLongf size = compressBound(static_cast<uLong>(filtered.size()));
  out.compressed.resize(size);
  compress2(out.compressed.data(), &size, filtered.data(), static_cast<uLong>(filtered.size()), 6);
  out.compressed.resize(size);
  out.columns = kColumns;
  out.colors = kColors;
  out.inflatedSize = filtered.size();
  out.decodedSize = kRowBytes * kRows;
  out.readSize = kRowBytes;
  return out;
}

int directInt(const PdfDict* d, const char* key, int fallback) {
  const PdfObject* v = d ? dictFind(d, key) : nullptr;
  return v && v->kind == KIND_INT ? v->intValue : fallback;
}

// Streams whose only filter is FlateDecode with a direct DecodeParms
// dictionary naming a PNG predictor, that zlib inflates whole.
void corpusStreams(const std::string& dir, std::vector<Stream>* out) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> files;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0) files.push_back(dir + "/" + name);
  }
  closedir(d);
  std::sort(files.begin(), files.end());
  for (const std::string& path : files) {
    DocumentFile file;
    if (file.open(path.c_str()) != OPEN_CODE_OK) continue;
    PdfDocument* doc = file.doc();
    forEachListedObject(doc, [&](int32_t n) {
      PdfObject v;
      doc->getIndirectObject(&v, n, 0);
      if (v.kind == KIND_STREAM && v.stream) {
        const PdfDict* dict = &v.stream->dict;
        const PdfObject* filter = dictFind(dict, "Filter");
        const PdfObject* parms = dictFind(dict, "DecodeParms");
        if (filter && filter->kind == KIND_ARRAY && filter->array->count == 1) filter = &filter->array->items[0];
        if (parms && parms->kind == KIND_ARRAY && parms->array->count == 1) parms = &parms->array->items[0];
        const PdfDict* p = parms && parms->kind == KIND_DICT ? parms->dict : nullptr;
        if (filter && filter->kind == KIND_NAME && std::strcmp(filter->name, "FlateDecode") == 0 &&
            directInt(p, "Predictor", 1) >= 10) {
          Stream s;
          s.predictor = directInt(p, "Predictor", 1);
          s.columns = directInt(p, "Columns", 1);
          s.colors = directInt(p, "Colors", 1);
          s.bpc = directInt(p, "BitsPerComponent", 8);
          int32_t length = 0;
          if (uint8_t* raw = readStreamForCopy(doc, v.stream, &length)) {
            s.compressed.assign(raw, raw + length);
            memFree(raw);
          }
          s.inflatedSize = inflatedLength(s.compressed);
          const long long rowBytes = (static_cast<long long>(s.columns) * s.colors * s.bpc + 7) / 8;
          if (s.inflatedSize > 0 && s.columns > 0 && s.colors > 0 && s.bpc > 0 && rowBytes < (1 << 24)) {
            // A short last row counts as the filter delivers it.
            s.readSize = (s.inflatedSize / static_cast<size_t>(rowBytes + 1) + 1) * static_cast<size_t>(rowBytes);
            std::vector<uint8_t> all(s.readSize);
            FlateFilter f(s.compressed.data(), static_cast<int32_t>(s.compressed.size()), 1);
            f.init(s.predictor, s.columns, s.colors, s.bpc);
            const int32_t got = f.read(all.data(), static_cast<int32_t>(all.size()));
            s.decodedSize = got > 0 ? static_cast<size_t>(got) : 0;
            const char* slash = std::strrchr(path.c_str(), '/');
            s.name = std::string(slash ? slash + 1 : path.c_str()) + "#" + std::to_string(n);
            if (s.decodedSize > 0) out->push_back(std::move(s));
          }
        }
      }
      clearValue(&v);
    });
  }
}

// One-call inflate of each stream of the set.
void inflatePass(const std::vector<const Stream*>& set) {
  static std::vector<uint8_t> out;
  for (const Stream* s : set) {
    if (out.size() < s->inflatedSize) out.resize(s->inflatedSize);
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    inflateInit(&zs);
    zs.next_in = const_cast<Bytef*>(s->compressed.data());
    zs.avail_in = static_cast<uInt>(s->compressed.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(s->inflatedSize);
    inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    benchmark::DoNotOptimize(out.data());
  }
}

// Each stream through the Flate filter with its predictor; false on a short
// decode.
bool flatePass(const std::vector<const Stream*>& set) {
  static std::vector<uint8_t> out;
  bool whole = true;
  for (const Stream* s : set) {
    if (out.size() < s->readSize) out.resize(s->readSize);
    // Borrowed input, as zlib's side reads it in place too.
    FlateFilter f(s->compressed.data(), static_cast<int32_t>(s->compressed.size()), 1);
    f.init(s->predictor, s->columns, s->colors, s->bpc);
    size_t total = 0;
    while (int32_t got = f.read(out.data(), static_cast<int32_t>(s->readSize))) total += static_cast<size_t>(got);
    whole = whole && total == s->decodedSize;
    benchmark::DoNotOptimize(out.data());
  }
  return whole;
}

void zlibInflate(benchmark::State& state, const std::vector<const Stream*>& set) {
  size_t bytes = 0;
  for (const Stream* s : set) bytes += s->inflatedSize;
  for (auto _ : state) inflatePass(set);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void flatePredictor(benchmark::State& state, const std::vector<const Stream*>& set) {
  size_t bytes = 0;
  for (const Stream* s : set) bytes += s->decodedSize;
  for (auto _ : state) {
    if (!flatePass(set)) state.SkipWithError("short decode");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// The same reads without the predictor: what the window costs by itself.
void flateWindow(benchmark::State& state, const Stream* s) {
  std::vector<uint8_t> out(s->readSize);
  for (auto _ : state) {
    FlateFilter f(s->compressed.data(), static_cast<int32_t>(s->compressed.size()), 1);
    f.init(1, 1, 1, 8);
    size_t total = 0;
    while (int32_t got = f.read(out.data(), static_cast<int32_t>(s->readSize))) total += static_cast<size_t>(got);
    if (total != s->inflatedSize) state.SkipWithError("short decode");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s->inflatedSize));
}

std::vector<Stream> g_streams;  // kept alive for the registered benchmarks

double threadCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Side by side on a busy machine: rounds that each time one inflate pass and
// one predictor pass over the set (in alternating order), in CPU time of this
// thread; the median of the rounds' ratios, with its quartiles.
void pairedRounds(const std::string& name, const std::vector<const Stream*>& set, int rounds) {
  std::vector<double> ratios;
  for (int r = 0; r < rounds; ++r) {
    double times[2];
    for (int k = 0; k < 2; ++k) {
      const bool predictor = (r + k) % 2 == 1;
      const double start = threadCpuSeconds();
      if (predictor) {
        flatePass(set);
      } else {
        inflatePass(set);
      }
      times[predictor ? 1 : 0] = threadCpuSeconds() - start;
    }
    ratios.push_back(times[1] / times[0]);
  }
  std::sort(ratios.begin(), ratios.end());
  const size_t n = ratios.size();
  std::printf("paired rounds, predictor / inflate CPU time, %s: %.3f (quartiles %.3f-%.3f, %zu rounds)\n", name.c_str(),
              ratios[n / 2], ratios[n / 4], ratios[3 * n / 4], n);
}

std::vector<std::pair<std::string, std::vector<const Stream*>>> g_pairs;

void registerPair(const std::string& name, std::vector<const Stream*> set) {
  g_pairs.push_back({name, set});
  benchmark::RegisterBenchmark(("ZlibInflate/" + name).c_str(),
                               [set](benchmark::State& st) { zlibInflate(st, set); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("FlatePredictor/" + name).c_str(),
                               [set](benchmark::State& st) { flatePredictor(st, set); })
      ->Unit(benchmark::kMillisecond);
  if (set.size() == 1)
    benchmark::RegisterBenchmark(("FlateWindow/" + name).c_str(),
                                 [set](benchmark::State& st) { flateWindow(st, set[0]); })
        ->Unit(benchmark::kMillisecond);
}

// Keeps the CPU time of each benchmark (the median when repeated) to print
// the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      std::string name = r.run_name.function_name;
      if (r.run_type != Run::RT_Aggregate && times.count(name) && r.repetitions > 1) continue;
      times[name] = r.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const std::string corpus = corpusDir(&argc, &argv, __FILE__);
  // --rounds=N: paired rounds per case after the benchmarks (0: none).
  int rounds = 41;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rounds=", 9) != 0) continue;
    rounds = std::atoi(argv[i] + 9);
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    break;
  }
  int everyTags[5] = {}, mixTags[5] = {};
  g_streams.push_back(syntheticImage(false, everyTags));
  g_streams.push_back(syntheticImage(true, mixTags));
  std::printf("mixed_rows tags None/Sub/Up/Average/Paeth: %d %d %d %d %d\n", mixTags[0], mixTags[1], mixTags[2],
              mixTags[3], mixTags[4]);
  std::vector<Stream> found;
  corpusStreams(corpus + "/pdfjs", &found);
  corpusStreams(corpus + "/qpdf", &found);
  std::sort(found.begin(), found.end(), [](const Stream& a, const Stream& b) { return a.decodedSize > b.decodedSize; });
  // The largest few, then the whole set.
  const size_t singles = std::min<size_t>(found.size(), 3);
  size_t totalBytes = 0;
  for (Stream& s : found) totalBytes += s.decodedSize, g_streams.push_back(std::move(s));
  registerPair(g_streams[0].name, {&g_streams[0]});
  registerPair(g_streams[1].name, {&g_streams[1]});
  for (size_t i = 0; i < singles; ++i) registerPair(g_streams[2 + i].name, {&g_streams[2 + i]});
  if (!found.empty()) {
    std::vector<const Stream*> all;
    for (size_t i = 2; i < g_streams.size(); ++i) all.push_back(&g_streams[i]);
    std::printf("corpus: %zu streams with PNG predictors, %zu bytes decoded\n", all.size(), totalBytes);
    registerPair("corpus_all", all);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& t : reporter.times) {
    const char* kind = t.first.rfind("FlatePredictor/", 0) == 0 ? "predictor" : t.first.rfind("FlateWindow/", 0) == 0 ? "window" : nullptr;
    if (!kind) continue;
    std::string rest = t.first.substr(t.first.find('/') + 1);
    auto base = reporter.times.find("ZlibInflate/" + rest);
    if (base != reporter.times.end() && base->second > 0)
      std::printf("%s / inflate CPU time, %s: %.3f\n", kind, rest.c_str(), t.second / base->second);
  }
  for (const auto& p : g_pairs) {
    if (rounds > 0) pairedRounds(p.first, p.second, rounds);
  }
  benchmark::Shutdown();
  return 0;
}
