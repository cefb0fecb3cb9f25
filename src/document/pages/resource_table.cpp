// Name lookups and sorting of the resource name tables. Entries move whole
// through the spare entry after the table's last slot, so sorting never
// allocates.
#include <cstring>
#include <utility>

#include "document/pages/pdf_resources.h"

namespace vex {

namespace {

inline int cmp(const ResourceEntry& a, const ResourceEntry& b) { return std::strcmp(a.name, b.name); }

inline void swapEntries(ResourceEntry* e, ResourceEntry* spare, int32_t i, int32_t j) {
  if (i == j) return;
  *spare = e[i];
  e[i] = e[j];
  e[j] = *spare;
}

void sortThreeEntries(ResourceEntry* e, ResourceEntry* spare, int32_t a, int32_t b, int32_t c) {
  if (cmp(e[a], e[b]) > 0) swapEntries(e, spare, a, b);
  if (cmp(e[b], e[c]) > 0) swapEntries(e, spare, b, c);
  if (cmp(e[a], e[b]) > 0) swapEntries(e, spare, a, b);
}

// Moves the greatest name of the unsorted front part to its end, shrinking
// the part until one entry is left. A later entry replaces the current
// maximum only when strictly greater.
void selectionSort(ResourceEntry* e, ResourceEntry* spare, int32_t first, int32_t last) {
  for (int32_t end = last; end > first; --end) {
    int32_t max = first;
    for (int32_t i = first + 1; i <= end; ++i)
      if (cmp(e[i], e[max]) > 0) max = i;
    if (max != end) swapEntries(e, spare, max, end);
  }
}

void sortRun(ResourceEntry* e, ResourceEntry* spare, int32_t first, int32_t last) {
  const int32_t n = last - first + 1;
  if (n <= 2) {
    if (n == 2 && cmp(e[first], e[last]) > 0) swapEntries(e, spare, first, last);
  } else if (n == 3) {
    sortThreeEntries(e, spare, first, first + 1, last);
  } else {
    selectionSort(e, spare, first, last);
  }
}

// Iterative quicksort: median of three as pivot, the larger part pushed and
// the smaller one sorted next, so the stack holds about log2(n) runs.
void quickSortEntries(ResourceEntry* e, ResourceEntry* spare, int32_t count) {
  struct Run {
    int32_t first, last;
  };
  Run stack[64];
  int32_t depth = 0;
  int32_t first = 0, last = count - 1;
  for (;;) {
    const int32_t n = last - first + 1;
    if (n <= 8) {
      if (n > 1) sortRun(e, spare, first, last);
      if (depth == 0) return;
      --depth;
      first = stack[depth].first;
      last = stack[depth].last;
      continue;
    }
    int32_t middle = first + n / 2;
    sortThreeEntries(e, spare, first, middle, last);
    // The pivot goes next to the end so that it cannot move while the two
    // cursors sweep; it is put back between the parts afterwards.
    swapEntries(e, spare, middle, last - 1);
    const int32_t pivot = last - 1;
    int32_t low = first, high = last - 1;
    for (;;) {
      while (cmp(e[++low], e[pivot]) < 0) {
      }
      while (cmp(e[--high], e[pivot]) > 0) {
      }
      if (low >= high) break;
      swapEntries(e, spare, low, high);
    }
    swapEntries(e, spare, low, pivot);
    // Parts [first, low - 1] and [low + 1, last].
    int32_t aFirst = first, aLast = low - 1, bFirst = low + 1, bLast = last;
    const int32_t aSize = aLast - aFirst + 1, bSize = bLast - bFirst + 1;
    if (aSize < bSize) {
      std::swap(aFirst, bFirst);
      std::swap(aLast, bLast);
    }
    // a is the larger part (the left one on a tie): pushed; b continues.
    if (aFirst < aLast && depth < 64) {
      stack[depth].first = aFirst;
      stack[depth].last = aLast;
      ++depth;
    }
    first = bFirst;
    last = bLast < bFirst ? bFirst : bLast;
  }
}

}  // namespace

ResourceEntry* findResourceByName(const ResourceTable* table, const char* name) {
  if (table == nullptr || table->entries == nullptr || name == nullptr) return nullptr;
  int32_t lo = 0, hi = table->count - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int c = std::strcmp(name, table->entries[mid].name);
    if (c == 0) {
      ResourceEntry* e = &table->entries[mid];
      if (e->state == RESOURCE_READY) return e;
      if (e->state == RESOURCE_ABSENT || table->owner == nullptr) return nullptr;
      return table->owner->resolveEntry(const_cast<ResourceTable*>(table), e);
    }
    if (c < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return nullptr;
}

void sortResourceTable(ResourceTable* table) {
  if (table == nullptr || table->entries == nullptr || table->count < 2) return;
  ResourceEntry* e = table->entries;
  ResourceEntry* spare = &e[table->capacity];
  const int32_t n = table->count;
  if (n <= 8)
    sortRun(e, spare, 0, n - 1);
  else
    quickSortEntries(e, spare, n);
}

}  // namespace vex
