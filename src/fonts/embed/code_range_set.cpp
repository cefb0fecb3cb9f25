#include "fonts/embed/code_range_set.h"

namespace vex {

Status CodeRangeSet::add(uint32_t value) {
  // Room first, so that a failed allocation leaves the set unchanged.
  if (!ranges.reserve(static_cast<int64_t>(ranges.size()) + 1)) return Status::noMemory;
  const int32_t n = ranges.size();
  for (int32_t i = 0; i < n; ++i) {
    CodeRange& r = ranges[i];
    if (value >= r.first && value <= r.last) return Status::ok;
    if (r.last != 0xFFFFFFFFu && value == r.last + 1) {
      r.last = value;
      if (i + 1 < n && ranges[i + 1].first - 1 <= value) {
        r.last = ranges[i + 1].last;
        ranges.removeAt(i + 1);
      }
      return Status::ok;
    }
    if (r.first != 0 && value == r.first - 1) {
      // The previous range ends below value - 1 (else value would have
      // extended it), so nothing merges backwards.
      r.first = value;
      return Status::ok;
    }
    if (value < r.first) {
      if (!ranges.insertAt(i, CodeRange{value, value})) return Status::noMemory;
      return Status::ok;
    }
  }
  if (!ranges.append(CodeRange{value, value})) return Status::noMemory;
  return Status::ok;
}

bool CodeRangeSet::contains(uint32_t value) const {
  int32_t lo = 0, hi = ranges.size();
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (ranges[mid].last < value) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo < ranges.size() && ranges[lo].first <= value;
}

}  // namespace vex
