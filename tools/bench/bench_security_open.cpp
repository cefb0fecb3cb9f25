// Opening revision 6 (AES-256) documents: the whole open sequence of a small
// qpdf-made file with its user password (one hash to test, one to unwrap
// the key) and with its owner password (the user test fails first, so three
// hashes), and a wrong password (both tests fail).
//   bench_security_open --benchmark_filter=...
#include <benchmark/benchmark.h>

#include <string>

#include "api/document_file.h"
#include "security/standard_security_handler.h"

using namespace vex;

namespace {

// The fixture beside the sources: tools/bench/ -> tests/fixtures/.
std::string fixture(const char* name) {
  std::string here = __FILE__;
  return here.substr(0, here.rfind("/tools/bench/")) + "/tests/fixtures/security/password/" + name;
}

void openR6(benchmark::State& state, const char* password, int expected) {
  const std::string path = fixture("r6-aes-256.pdf");
  const std::string pw = password;
  for (auto _ : state) {
    StandardSecurityHandler handler(reinterpret_cast<const uint8_t*>(pw.data()), int32_t(pw.size()));
    DocumentFile file;
    const int code = file.open(path.c_str(), &handler);
    if (code != expected) {
      state.SkipWithError("unexpected open code");
      break;
    }
    benchmark::DoNotOptimize(file.handle);
  }
}

void openR6User(benchmark::State& state) { openR6(state, "user", 0); }
void openR6Owner(benchmark::State& state) { openR6(state, "owner", 0); }
void openR6Wrong(benchmark::State& state) { openR6(state, "wrong", -1); }

}  // namespace

BENCHMARK(openR6User)->Unit(benchmark::kMillisecond);
BENCHMARK(openR6Owner)->Unit(benchmark::kMillisecond);
BENCHMARK(openR6Wrong)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
