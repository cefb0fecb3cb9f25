// Opening documents, loading every object and decoding every stream, on the
// forty largest files of the shared corpus, against `qpdf --check` on the same
// files (which also reads every object and decodes every stream). Prints the
// ratio of the two times, measured in one run.
//
// usage: bench_document [CORPUS_DIR] [benchmark options]
// (default corpus: ../shared/corpus beside the source tree)
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <string>
#include <vector>

#include "api/document_file.h"
#include "base/mem.h"
#include "corpus_dir.h"

using namespace vex;

namespace {

std::vector<std::string> g_files;
constexpr size_t kFiles = 40;
constexpr int32_t kMaxDecoded = 1 << 26;  // per stream

void listFiles(const std::string& dir, std::vector<std::pair<long long, std::string>>* out) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".pdf") != 0) continue;
    std::string path = dir + "/" + name;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) out->push_back({st.st_size, path});
  }
  closedir(d);
}

// Loads every object and decodes every stream; the number of decoded bytes.
long long loadEverything(const std::string& path) {
  DocumentFile file;
  if (file.open(path.c_str()) != OPEN_CODE_OK) return -1;
  PdfDocument* doc = file.doc();
  long long bytes = 0;
  forEachListedObject(doc, [&](int32_t n) {
    PdfObject v;
    doc->getIndirectObject(&v, n, 0);
    if (v.kind == KIND_STREAM && v.stream) {
      int32_t len = 0;
      uint8_t* data = decodeStreamData(doc, v.stream, kMaxDecoded, &len);
      bytes += len;
      memFree(data);
    }
    clearValue(&v);
  });
  return bytes;
}

void BM_EngineLoadAll(benchmark::State& state) {
  long long bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const std::string& f : g_files) bytes += loadEverything(f);
  }
  state.counters["decoded_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_QpdfCheck(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& f : g_files) {
      std::string cmd = "qpdf --check '" + f + "' >/dev/null 2>&1";
      benchmark::DoNotOptimize(std::system(cmd.c_str()));
    }
  }
}

BENCHMARK(BM_EngineLoadAll)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QpdfCheck)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps the real time of each benchmark to print the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const std::string corpus = corpusDir(&argc, &argv, __FILE__);
  std::vector<std::pair<long long, std::string>> all;
  listFiles(corpus + "/pdfjs", &all);
  listFiles(corpus + "/qpdf", &all);
  std::sort(all.rbegin(), all.rend());
  for (size_t i = 0; i < all.size() && g_files.size() < kFiles; i++) g_files.push_back(all[i].second);
  if (g_files.empty()) {
    std::fprintf(stderr, "bench_document: no corpus at %s\n", corpus.c_str());
    return 1;
  }
  for (const std::string& f : g_files) std::printf("file: %s\n", f.c_str());
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double engine = 0, qpdf = 0;
  for (const auto& t : reporter.times) {
    if (t.first.find("Engine") != std::string::npos) engine = t.second;
    if (t.first.find("Qpdf") != std::string::npos) qpdf = t.second;
  }
  if (engine > 0 && qpdf > 0) std::printf("engine / qpdf --check time ratio: %.3f\n", engine / qpdf);
  benchmark::Shutdown();
  return 0;
}
