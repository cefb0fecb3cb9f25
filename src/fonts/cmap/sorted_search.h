// Binary search over the sorted tables of CMaps and ToUnicode maps: the
// entry that holds a code, or the insertion point for it.
#pragma once

#include <cstdint>

#include "base/grow_array.h"

namespace vex {

// lo(entry) is the entry's first code; hit(entry, code) whether it holds the
// code. *index is the entry found, or where the code would be inserted.
template <typename T, typename Lo, typename Hit>
bool sortedFind(const GrowArray<T>& table, uint32_t code, int32_t* index, Lo lo, Hit hit) {
  int32_t low = 0, high = table.size() - 1;
  while (low <= high) {
    const int32_t mid = low + (high - low) / 2;
    if (hit(table[mid], code)) {
      *index = mid;
      return true;
    }
    if (code < lo(table[mid])) high = mid - 1;
    else low = mid + 1;
  }
  *index = low;
  return false;
}

}  // namespace vex
