// Object parser throughput over the QDF fixtures of the parser tests
// (tests/fixtures/parser/qdf/): every object parsed at the offset qpdf lists,
// and every file parsed front to back as one run of tokens.
// Usage: bench_parser [--fixtures DIR] [benchmark options]
#include <benchmark/benchmark.h>

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/io_stream.h"
#include "base/object_parser.h"

using namespace vex;

namespace {

// Loads each fixture from a pair of files, a .pdf with the bytes and a .expected with the object
// offsets, and times the parser over them in two ways: jumping to the listed offsets, or running
// through the bytes from the start. Both benchmarks share the set that fixtures() loads on its
// first call and then keeps, so fixtureDir has to be final before a benchmark runs; main sets it
// first.
struct Fixture {
  std::vector<uint8_t> bytes;
  std::vector<int64_t> offsets;
};

std::string fixtureDir = [] {
  std::string here = __FILE__;
  return here.substr(0, here.rfind("/tools/")) + "/tests/fixtures/parser/qdf";
}();

std::vector<Fixture>& fixtures() {
  static std::vector<Fixture> all = [] {
    std::vector<Fixture> out;
    std::vector<std::string> names;
    if (DIR* d = opendir(fixtureDir.c_str())) {
      while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        // The size test leaves out a file named just ".expected", which has no base name;
        // "a.expected" gives "a".
        if (n.size() > 9 && n.substr(n.size() - 9) == ".expected") names.push_back(n.substr(0, n.size() - 9));
      }
      closedir(d);
    }
    // readdir returns names in no set order; sorting keeps the parse order the same from run to
    // run.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
      Fixture f;
      std::ifstream pdf(fixtureDir + "/" + n + ".pdf", std::ios::binary);
      f.bytes.assign(std::istreambuf_iterator<char>(pdf), std::istreambuf_iterator<char>());
      std::ifstream expected(fixtureDir + "/" + n + ".expected");
      std::string line;
      while (std::getline(expected, line)) {
        long long num, gen, off;
        // Only the third number is kept: "7 0 1234" adds 1234. A line without three leading
        // integers is skipped.
        if (sscanf(line.c_str(), "%lld %lld %lld", &num, &gen, &off) == 3) f.offsets.push_back(off);
      }
      out.push_back(std::move(f));
    }
    return out;
  }();
  return all;
}

// Parses one object at an offset; returns the bytes of syntax it consumed.
int64_t parseAt(MemoryStream* file, int64_t offset) {
  StreamInput in(file, offset);
  PdfObject v;
  parseObject(&v, &in, nullptr);
  int64_t used = in.offset() - offset;
  clearValue(&v);
  return used;
}

void BM_ObjectsAtOffsets(benchmark::State& state) {
  std::vector<Fixture>& all = fixtures();
  if (all.empty()) {
    state.SkipWithError(("no fixtures in " + fixtureDir).c_str());
    return;
  }
  int64_t bytes = 0;
  for (auto _ : state) {
    // Reset on each pass, so after the loop it holds one pass, ready to be multiplied by the
    // iteration count.
    bytes = 0;
    for (Fixture& f : all) {
      MemoryStream file(f.bytes.data(), static_cast<int64_t>(f.bytes.size()));
      for (int64_t off : f.offsets) bytes += parseAt(&file, off);
    }
  }
  state.SetBytesProcessed(bytes * state.iterations());
  state.counters["objects"] = 0;
  for (Fixture& f : all) state.counters["objects"] += static_cast<double>(f.offsets.size());
}

void BM_WholeFiles(benchmark::State& state) {
  std::vector<Fixture>& all = fixtures();
  int64_t bytes = 0;
  for (Fixture& f : all) bytes += static_cast<int64_t>(f.bytes.size());
  int64_t tokens = 0;
  for (auto _ : state) {
    for (Fixture& f : all) {
      MemoryInput in(f.bytes.data(), static_cast<int64_t>(f.bytes.size()));
      for (;;) {
        const uint8_t* p = skipWhitespaceAndComments(&in);
        while (p && *p == '%') p = skipWhitespaceAndComments(&in);
        if (!p) break;
        PdfObject v;
        parseObject(&v, &in, nullptr);
        // A null value with mark -1 gets one byte stepped over, so the loop still moves forward if
        // the parser consumed nothing.
        if (v.kind == KIND_NULL && v.mark == -1) in.advance(1);
        clearValue(&v);
        tokens++;
      }
    }
  }
  state.SetBytesProcessed(bytes * state.iterations());
  state.counters["tokens"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_ObjectsAtOffsets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeFiles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; i++) {
    // The option and its value stay out of args, so the benchmark library never sees them. A
    // --fixtures with nothing after it is passed on.
    if (strcmp(argv[i], "--fixtures") == 0 && i + 1 < argc) {
      fixtureDir = argv[++i];
      continue;
    }
    args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
