/*
 * Formats integers for the sink, reports its position and counts the bytes a number needs, for
 * example 2 for 256.
 */
#include "writer/output_sink.h"

#include <cstdio>

namespace vex {

void OutputSink::putInt(int64_t v) {
  char text[24];
  int n = snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
  put(text, n);
}

int64_t OutputSink::position() {
  int64_t at = out->tell();
  if (at < 0) ok = false;
  return at;
}

int32_t bytesForValue(uint64_t v) {
  int32_t n = 0;
  while (v != 0) {
    n++;
    v >>= 8;
  }
  return n;
}

}  // namespace vex
