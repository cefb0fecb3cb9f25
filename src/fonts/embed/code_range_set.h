// A set of character codes kept as sorted, disjoint, non-touching ranges:
// every Unicode value written with an embedded font, from which the subset
// font's cmap is built.
#pragma once

#include <cstdint>

#include "base/grow_array.h"
#include "base/status.h"

namespace vex {

struct CodeRange {
  uint32_t first = 0;
  uint32_t last = 0;
};

class CodeRangeSet {
 public:
  GrowArray<CodeRange> ranges;

  int32_t count() const { return ranges.size(); }
  // Adds one value, merging ranges that come to touch; noMemory leaves the
  // set as it was.
  Status add(uint32_t value);
  bool contains(uint32_t value) const;
  void clear() { ranges.clear(); }
};

}  // namespace vex
