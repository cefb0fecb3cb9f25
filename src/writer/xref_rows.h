// Rows of a cross-reference stream: fixed-width big-endian fields [1 J K],
// staged in a 4096-byte buffer and deflated (window 14, memory level 8) with
// a sync flush whenever the stage fills, then finished. The output grows as
// needed, so no row can overrun it.
#pragma once

#include <zlib.h>

#include <cstdint>

namespace vex {

class XrefRowPacker {
 public:
  XrefRowPacker() = default;
  XrefRowPacker(const XrefRowPacker&) = delete;
  XrefRowPacker& operator=(const XrefRowPacker&) = delete;
  ~XrefRowPacker();

  // Widths of the second and third fields (0 to 8 bytes each). False when
  // zlib cannot start.
  bool begin(int32_t secondWidth, int32_t thirdWidth);
  // False once anything failed (memory, zlib).
  bool add(uint8_t type, uint64_t second, uint64_t third);
  // The compressed rows (memAlloc; the caller frees) and their length; null
  // after a failure.
  uint8_t* finish(int64_t* length);

 private:
  static constexpr int32_t kStage = 4096;
  z_stream zs_{};
  bool live_ = false;
  bool failed_ = false;
  int32_t j_ = 0, k_ = 0;
  uint8_t stage_[kStage];
  int32_t staged_ = 0;
  uint8_t* out_ = nullptr;
  int64_t outLength_ = 0, outCapacity_ = 0;

  bool pump(int flush);
};

}  // namespace vex
