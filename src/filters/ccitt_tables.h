// Lookup tables for the fax run-length codes (white and black terminating,
// makeup and extended makeup codes). Each table is indexed by the next bits of
// the input, most significant first, and gives the code's length and run.
#pragma once

#include <cstdint>

namespace vex {

struct CcittRunEntry {
  int16_t run;  // 0..63 terminating, 64 and up makeup; -1: no code
  uint8_t bits; // code length, 0 when no code
};

// 4096 entries indexed by the next 12 bits (white codes are at most 12 bits).
const CcittRunEntry* ccittWhiteTable();
// 8192 entries indexed by the next 13 bits (black codes are at most 13 bits).
const CcittRunEntry* ccittBlackTable();

constexpr int kCcittWhitePeek = 12;
constexpr int kCcittBlackPeek = 13;

}  // namespace vex
