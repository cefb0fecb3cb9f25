// Random mesh streams (types 4 to 7, valid and invalid keys, short data,
// continuation flags first, BitsPerComponent 0, huge VerticesPerRow and
// Decode ranges) loaded and painted under the sanitizers, each within a
// time bound. 2000 streams by default; VEX_MESH_CASES sets the number.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

#include "../fuzz/mesh_case.h"

namespace vex {
namespace {

TEST(MeshRandom, StreamsLoadAndPaintWithinBounds) {
  const char* env = std::getenv("VEX_MESH_CASES");
  const long cases = env != nullptr ? std::atol(env) : 2000;
  std::mt19937 rng(20261216);
  std::vector<uint8_t> bytes;
  double slowest = 0;
  for (long i = 0; i < cases; ++i) {
    const size_t length = meshcase::kHeader + rng() % 320;
    bytes.resize(length);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    // Mostly sensible bit counts, so that the readers get past the keys.
    if (i % 4 != 0) {
      static const uint8_t kCoord[] = {8, 16, 24, 32, 1, 12};
      static const uint8_t kComp[] = {8, 16, 1, 4, 0};
      static const uint8_t kFlag[] = {8, 2, 4, 0};
      bytes[1] = kCoord[rng() % 6];
      bytes[2] = kComp[rng() % 5];
      bytes[3] = kFlag[rng() % 4];
    }
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(meshcase::run(bytes.data(), bytes.size()));
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (s > slowest) slowest = s;
    ASSERT_LT(s, 2.0) << "case " << i;
  }
  printf("%ld mesh streams, slowest %.4f s\n", cases, slowest);
}

}  // namespace
}  // namespace vex
