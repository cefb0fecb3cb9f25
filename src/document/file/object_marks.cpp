/*
 * Walks everything reachable from a reference, array or dictionary, loading each object through
 * the document and stacking the references found inside it. Pending references sit on an explicit
 * stack, so a long chain of objects does not deepen the call stack; only direct nesting recurses.
 * Both walks mark a number before loading its object, which ends cycles. The reachability walk
 * grows its map and loads pending cross-reference sections itself, while the flag walk stays
 * within the map and table sizes it finds.
 */
#include "document/file/object_marks.h"

#include <cstring>

#include "base/grow_array.h"
#include "base/pdf_value.h"
#include "base/mem.h"
#include "document/file/pdf_document.h"

namespace vex {

namespace {

// Bounds the recursion through direct arrays and dictionaries; references nested deeper are not
// collected. Each loaded object starts again at depth 0.
constexpr int32_t kMaxNesting = 512;

// A stack of references still to be marked.
class RefStack {
 public:
  bool push(int32_t objNum, int32_t gen) { return items.append(Ref{objNum, gen}); }
  bool pop(int32_t* objNum, int32_t* gen) {
    if (items.empty()) return false;
    *objNum = items.back().objNum;
    *gen = items.back().gen;
    items.popBack();
    return true;
  }

 private:
  struct Ref {
    int32_t objNum;
    int32_t gen;
  };
  GrowArray<Ref> items;
};

// Pushes every reference inside a value (direct containers walked here).
void pushRefs(const PdfObject* v, RefStack* stack, int32_t depth);

void pushDictRefs(const PdfDict* d, RefStack* stack, int32_t depth) {
  if (d == nullptr || depth > kMaxNesting) return;
  for (int32_t i = 0; i < d->count; ++i) pushRefs(&d->entries[i]->value, stack, depth + 1);
}

void pushArrayRefs(const PdfArray* a, RefStack* stack, int32_t depth) {
  if (a == nullptr || depth > kMaxNesting) return;
  for (int32_t i = 0; i < a->count; ++i) pushRefs(&a->items[i], stack, depth + 1);
}

void pushRefs(const PdfObject* v, RefStack* stack, int32_t depth) {
  switch (v->kind) {
    case KIND_REF:
      stack->push(v->objNum, v->gen);
      break;
    case KIND_ARRAY:
      pushArrayRefs(v->array, stack, depth);
      break;
    case KIND_DICT:
      pushDictRefs(v->dict, stack, depth);
      break;
    case KIND_STREAM:
      // Only the stream's dictionary can hold references; its data is not searched.
      if (v->stream != nullptr) pushDictRefs(&v->stream->dict, stack, depth);
      break;
    default:
      break;
  }
}

// Marks n; false when it was marked already or cannot be.
bool markOne(ReachabilityMap* map, int32_t n) {
  if (n < map->size && map->marks[n] != 0) return false;
  if (n >= map->size) {
    // Rounds up to a multiple of 256 that is greater than n: 255 gives 256, and 256 or 300 gives
    // 512.
    const int64_t want = (static_cast<int64_t>(n) + 256) & ~int64_t(255);
    if (want > INT32_MAX / 2) return false;
    // The result goes to a local first, so on failure the map keeps its old block and marks.
    void* grown = memRealloc(map->marks, static_cast<size_t>(want) * sizeof(int32_t));
    if (grown == nullptr) return false;
    map->marks = static_cast<int32_t*>(grown);
    // Reallocation leaves the added part undefined, and a stray nonzero value there would pass for
    // a mark.
    std::memset(map->marks + map->size, 0, static_cast<size_t>(want - map->size) * sizeof(int32_t));
    map->size = static_cast<int32_t>(want);
  }
  map->marks[n] = 1;
  return true;
}

void drainReachable(PdfDocument* doc, ReachabilityMap* map, RefStack* stack) {
  int32_t n, gen;
  while (stack->pop(&n, &gen)) {
    if (n <= 0) continue;
    // A number past the table may still be defined by a section not loaded yet, and so may an
    // unknown entry below. Both loops stop at the first section that fails to load.
    while (n >= doc->xrefCount && doc->pendingCount > 0) {
      if (!isOk(doc->loadNextPending())) break;
    }
    if (n >= doc->xrefCount) continue;
    while (doc->xref[n].type == XREF_UNKNOWN && doc->pendingCount > 0) {
      if (!isOk(doc->loadNextPending())) break;
    }
    // Marking comes after the range check, so a reference to a number outside the table cannot
    // enlarge the map.
    if (!markOne(map, n)) continue;
    // Copied before the load below, which can rewrite the table entry when it corrects an offset.
    const XrefEntry e = doc->xref[n];
    // For a compressed entry, first is the number of the object stream holding it. Nothing in the
    // object's own value refers to that container, so it is pushed here or it could stay unmarked.
    // The range test makes the narrowing cast exact.
    if (e.type == XREF_COMPRESSED && e.first > 0 && e.first <= INT32_MAX) {
      stack->push(static_cast<int32_t>(e.first), 0);
    }
    PdfValue v;
    doc->getIndirectObject(v.get(), n, gen);
    pushRefs(v.get(), stack, 0);
  }
}

// Linear in the excluded list, and run for every number popped that is in range and not yet
// reached.
bool isExcluded(const ObjectFlagMap* map, int32_t n) {
  for (int32_t i = 0; i < map->excludedCount; ++i) {
    if (map->excluded[i] == n) return true;
  }
  return false;
}

void drainFlags(PdfDocument* doc, ObjectFlagMap* map, RefStack* stack) {
  int32_t n, gen;
  while (stack->pop(&n, &gen)) {
    if (n <= 0 || n >= doc->xrefCount || n >= map->size) continue;
    // An excluded object is neither flagged nor loaded, so whatever is reachable only through it
    // stays unflagged too.
    if ((map->flags[n] & OBJECT_FLAG_REACHED) != 0 || isExcluded(map, n)) continue;
    map->flags[n] |= OBJECT_FLAG_REACHED;
    PdfValue v;
    doc->getIndirectObject(v.get(), n, gen);
    // An object that loads as null also gets this flag, since only a stream value escapes it.
    if (v->kind != KIND_STREAM) map->flags[n] |= OBJECT_FLAG_NOT_STREAM;
    pushRefs(v.get(), stack, 0);
  }
}

}  // namespace

// Marks add up over calls with the same map: a later root stops at objects an earlier one marked,
// so several roots cost one walk in total.
void markReachable(PdfDocument* doc, ReachabilityMap* map, int32_t objNum, int32_t gen) {
  if (doc == nullptr || map == nullptr) return;
  RefStack stack;
  stack.push(objNum, gen);
  drainReachable(doc, map, &stack);
}

// The array has no object number of its own here, so only what it refers to is marked. A null
// array marks nothing.
void markArrayReachable(PdfDocument* doc, ReachabilityMap* map, const PdfArray* array) {
  if (doc == nullptr || map == nullptr) return;
  RefStack stack;
  pushArrayRefs(array, &stack, 0);
  drainReachable(doc, map, &stack);
}

void markDictReachable(PdfDocument* doc, ReachabilityMap* map, const PdfDict* dict) {
  if (doc == nullptr || map == nullptr) return;
  RefStack stack;
  pushDictRefs(dict, &stack, 0);
  drainReachable(doc, map, &stack);
}

// The map's flags must already cover the numbers of interest, because this walk skips those at or
// beyond its size.
void markObjectFlags(PdfDocument* doc, ObjectFlagMap* map, int32_t objNum, int32_t gen) {
  if (doc == nullptr || map == nullptr) return;
  RefStack stack;
  stack.push(objNum, gen);
  drainFlags(doc, map, &stack);
}

void markArrayFlags(PdfDocument* doc, ObjectFlagMap* map, const PdfArray* array) {
  if (doc == nullptr || map == nullptr) return;
  RefStack stack;
  pushArrayRefs(array, &stack, 0);
  drainFlags(doc, map, &stack);
}

void markDictFlags(PdfDocument* doc, ObjectFlagMap* map, const PdfDict* dict) {
  if (doc == nullptr || map == nullptr) return;
  RefStack stack;
  pushDictRefs(dict, &stack, 0);
  drainFlags(doc, map, &stack);
}

}  // namespace vex
