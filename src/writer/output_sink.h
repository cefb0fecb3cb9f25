// Writing through an IoStream with every short write remembered, so that a
// save reports failure instead of leaving a damaged file behind unnoticed.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/io_stream.h"

namespace vex {

struct OutputSink {
  IoStream* out;
  bool ok = true;

  explicit OutputSink(IoStream* s) : out(s) {}
  void put(const void* p, int64_t n) {
    if (n > 0 && out->write(p, n) != n) ok = false;
  }
  void put(const char* text) { put(text, static_cast<int64_t>(strlen(text))); }
  void putInt(int64_t v);
  // The current position; -1 (and the sink failed) when it cannot be told.
  int64_t position();
  bool seek(int64_t at) {
    if (!out->seek(SEEK_FROM_START, at)) ok = false;
    return ok;
  }
};

// The number of bytes needed to hold v in big-endian form (0 for 0).
int32_t bytesForValue(uint64_t v);

}  // namespace vex
