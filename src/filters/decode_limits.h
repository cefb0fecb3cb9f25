// Limits on what decoding one stream whole may produce: a cap on the decoded
// size and on its expansion over the encoded bytes, so that a few kilobytes
// crafted to inflate without end fail at once instead of filling memory.
#pragma once

#include <cstdint>

namespace vex {

struct DecodeLimits {
  // Decoded bytes of one stream at most.
  int64_t maxDecodedBytes = int64_t(256) << 20;
  // Decoded bytes per encoded byte at most, beyond the first ratioSlack
  // decoded bytes. Above one Flate layer's own limit (about 1032), so only
  // chains of filters or crafted data reach it.
  int64_t maxExpansionRatio = 2048;
  int64_t ratioSlack = int64_t(4) << 20;
};

// The most bytes the stream of encodedBytes may decode to under the limits.
inline int64_t decodeBudget(const DecodeLimits& limits, int64_t encodedBytes) {
  if (encodedBytes < 0) encodedBytes = 0;
  int64_t byRatio = limits.ratioSlack;
  // encodedBytes comes from a 32-bit length: the product stays far inside 64 bits.
  if (limits.maxExpansionRatio > 0) byRatio += encodedBytes * limits.maxExpansionRatio;
  return byRatio < limits.maxDecodedBytes ? byRatio : limits.maxDecodedBytes;
}

}  // namespace vex
