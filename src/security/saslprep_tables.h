// Character tables of SASLprep, generated into saslprep_tables.cpp and
// saslprep_decomp_table.cpp by tools/unicode/make_saslprep_tables.py: sorted
// code point ranges, compatibility decompositions, combining classes and
// canonical compositions.
#pragma once

#include <cstdint>

namespace vex {

struct CodeRange {
  uint32_t first;
  uint32_t last;
};

// The full (recursive) compatibility decomposition of cp: one code point
// (value itself) when count is 1, else count code points from offset value in
// kSaslDecompPool. Hangul syllables are decomposed by rule.
struct DecompEntry {
  uint32_t cp;
  uint32_t value;
  uint8_t count;
};

struct CombiningEntry {
  uint32_t cp;
  uint8_t combiningClass;
};

// first + second compose canonically to composite (exclusions left out).
struct ComposeEntry {
  uint32_t first;
  uint32_t second;
  uint32_t composite;
};

extern const CodeRange kSaslMapToNothing[];
extern const int32_t kSaslMapToNothingCount;
extern const CodeRange kSaslNonAsciiSpace[];
extern const int32_t kSaslNonAsciiSpaceCount;
extern const CodeRange kSaslProhibited[];
extern const int32_t kSaslProhibitedCount;
extern const CodeRange kSaslRandAL[];
extern const int32_t kSaslRandALCount;
extern const CodeRange kSaslL[];
extern const int32_t kSaslLCount;
extern const DecompEntry kSaslDecomp[];
extern const int32_t kSaslDecompCount;
extern const uint32_t kSaslDecompPool[];
extern const CombiningEntry kSaslCombining[];
extern const int32_t kSaslCombiningCount;
extern const ComposeEntry kSaslCompose[];
extern const int32_t kSaslComposeCount;

}  // namespace vex
