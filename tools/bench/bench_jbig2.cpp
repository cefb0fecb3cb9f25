// Decode time of the JBIG2 decoder per stream of the 042 conformance set
// (shared corpus, else the committed fixtures), next to jbig2dec decoding the
// same file (run as a process writing to /dev/null, so its time includes
// process start-up, about a millisecond). VEX_JBIG2_DIR names another folder.
//   bench_jbig2 [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/mem.h"
#include "filters/jbig2/jbig2_decoder.h"
#include "filters/jbig2/jbig2_file.h"

using namespace vex;

namespace {

std::vector<uint8_t> readAll(const std::string& path) {
  std::vector<uint8_t> out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return out;
}

void decodeOurs(benchmark::State& state, std::string path) {
  std::vector<uint8_t> file = readAll(path);
  uint32_t n = 0;
  uint8_t* data = jbig2FileToEmbedded(file.data(), (uint32_t)file.size(), &n);
  for (auto _ : state) {
    Jbig2Decoder d;
    bool ok = d.decode(data, n, nullptr, 0);
    benchmark::DoNotOptimize(ok);
    if (!ok || d.completedPageCount() == 0) state.SkipWithError("decoding failed");
  }
  memFree(data);
}

void decodeJbig2dec(benchmark::State& state, std::string path) {
  std::string cmd = "jbig2dec -q -t pbm -o /dev/null '" + path + "' >/dev/null 2>&1";
  for (auto _ : state) {
    int rc = std::system(cmd.c_str());
    benchmark::DoNotOptimize(rc);
  }
}

// The source tree's root, from this file's path (tools/bench/...).
std::string sourceRoot() {
  std::string f = __FILE__;
  size_t cut = f.rfind("/tools/bench/");
  return cut == std::string::npos ? std::string(".") : f.substr(0, cut);
}

std::vector<std::string> streams() {
  std::vector<std::string> out;
  const char* env = std::getenv("VEX_JBIG2_DIR");
  for (std::string dir : {env ? std::string(env) : std::string(), sourceRoot() + "/../shared/corpus/jbig2",
                          sourceRoot() + "/tests/fixtures/jbig2"}) {
    if (dir.empty()) continue;
    DIR* d = opendir(dir.c_str());
    if (!d) continue;
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name.rfind("042_", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".jb2") out.push_back(dir + "/" + name);
    }
    closedir(d);
    if (!out.empty()) break;
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  bool haveJbig2dec = std::system("command -v jbig2dec >/dev/null 2>&1") == 0;
  for (const std::string& path : streams()) {
    std::string name = path.substr(path.rfind('/') + 1);
    benchmark::RegisterBenchmark(("vexdoc/" + name).c_str(), decodeOurs, path)->Unit(benchmark::kMillisecond);
    if (haveJbig2dec) {
      benchmark::RegisterBenchmark(("jbig2dec/" + name).c_str(), decodeJbig2dec, path)->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
