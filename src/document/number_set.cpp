/*
 * Keeps object numbers in one ascending array without duplicates. Lookup, insertion and removal
 * all start from the same binary search, whose result is either the place of the number or the
 * place where it belongs. Insertion and removal shift the tail to keep the order that the search
 * relies on.
 */
#include "document/number_set.h"

#include <cstring>

#include "base/mem.h"

ObjectNumberSet::~ObjectNumberSet() { clear(); }

void ObjectNumberSet::clear() {
  memFree(items);
  items = nullptr;
  count = 0;
  capacity = 0;
}

namespace {

// Index of the first item not below key.
int32_t lowerBound(const int32_t* items, int32_t count, int32_t key) {
  // With {3, 7, 9}, key 7 gives 1, key 8 gives 2 and key 10 gives 3, the count.
  int32_t lo = 0, hi = count;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (items[mid] < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

}  // namespace

bool ObjectNumberSet::contains(int32_t objNum) const {
  const int32_t at = lowerBound(items, count, objNum);
  return at < count && items[at] == objNum;
}

bool ObjectNumberSet::insert(int32_t objNum) {
  const int32_t at = lowerBound(items, count, objNum);
  if (at < count && items[at] == objNum) return false;
  if (count == capacity) {
    const int64_t cap = capacity < 16 ? 16 : static_cast<int64_t>(capacity) * 2;
    // Keeps the block's byte size within INT32_MAX. On this or a failed realloc the old contents
    // stay valid.
    if (cap > INT32_MAX / 4) return false;
    void* grown = memRealloc(items, static_cast<size_t>(cap) * sizeof(int32_t));
    if (grown == nullptr) return false;
    items = static_cast<int32_t*>(grown);
    capacity = static_cast<int32_t>(cap);
  }
  std::memmove(items + at + 1, items + at, static_cast<size_t>(count - at) * sizeof(int32_t));
  items[at] = objNum;
  ++count;
  return true;
}

void ObjectNumberSet::erase(int32_t objNum) {
  const int32_t at = lowerBound(items, count, objNum);
  if (at >= count || items[at] != objNum) return;
  std::memmove(items + at, items + at + 1, static_cast<size_t>(count - at - 1) * sizeof(int32_t));
  --count;
}
