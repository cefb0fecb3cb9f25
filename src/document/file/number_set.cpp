/*
 * Hashes into a power-of-two table with linear probing, where 0 marks an empty slot, so only
 * numbers from 1 up can be stored. The probe loops have no other end than a match or an empty
 * slot, and insert guarantees one by growing before the table would pass half full. Erasing closes
 * the gap it makes, so no deleted markers build up.
 */
#include "document/file/number_set.h"

#include "base/mem.h"

namespace vex {

namespace {

// The unsigned product wraps by definition, and the mask is a valid modulus only for a power of
// two. With an odd multiplier, 64 consecutive numbers take 64 different slots of a 64-slot table.
// Capacity must not be 0 here.
uint32_t slotOf(int32_t objNum, int32_t capacity) {
  return (static_cast<uint32_t>(objNum) * 2654435761u) & static_cast<uint32_t>(capacity - 1);
}

}  // namespace

ObjectNumberSet::~ObjectNumberSet() { clear(); }

void ObjectNumberSet::clear() {
  memFree(slots);
  slots = nullptr;
  count = 0;
  capacity = 0;
}

bool ObjectNumberSet::contains(int32_t objNum) const {
  if (objNum < 1 || capacity == 0) return false;
  for (uint32_t i = slotOf(objNum, capacity);; i = (i + 1) & static_cast<uint32_t>(capacity - 1)) {
    if (slots[i] == objNum) return true;
    if (slots[i] == 0) return false;
  }
}

bool ObjectNumberSet::grow() {
  const int64_t cap = capacity == 0 ? 64 : static_cast<int64_t>(capacity) * 2;
  if (cap > (int64_t(1) << 28)) return false;
  // Members change only after this allocation succeeds, so a failed grow leaves the old table
  // usable.
  int32_t* fresh = static_cast<int32_t*>(memCalloc(static_cast<size_t>(cap), sizeof(int32_t)));
  if (fresh == nullptr) return false;
  int32_t* old = slots;
  const int32_t oldCapacity = capacity;
  slots = fresh;
  capacity = static_cast<int32_t>(cap);
  for (int32_t k = 0; k < oldCapacity; ++k) {
    if (old[k] == 0) continue;
    uint32_t i = slotOf(old[k], capacity);
    while (slots[i] != 0) i = (i + 1) & static_cast<uint32_t>(capacity - 1);
    slots[i] = old[k];
  }
  memFree(old);
  return true;
}

bool ObjectNumberSet::insert(int32_t objNum) {
  if (objNum < 1) return false;
  if (contains(objNum)) return false;
  // At most half full, so probes stay short.
  if ((static_cast<int64_t>(count) + 1) * 2 > capacity && !grow()) return false;
  uint32_t i = slotOf(objNum, capacity);
  while (slots[i] != 0) i = (i + 1) & static_cast<uint32_t>(capacity - 1);
  slots[i] = objNum;
  ++count;
  return true;
}

void ObjectNumberSet::erase(int32_t objNum) {
  if (objNum < 1 || capacity == 0) return;
  const uint32_t mask = static_cast<uint32_t>(capacity - 1);
  uint32_t i = slotOf(objNum, capacity);
  while (slots[i] != objNum) {
    if (slots[i] == 0) return;
    i = (i + 1) & mask;
  }
  // Backward-shift deletion: later entries of the same probe run move up so
  // that every lookup still finds them.
  uint32_t hole = i;
  // With 64 slots, hole 62 and j 1, an entry whose home is 63 stays, since its probe never passes
  // 62; one whose home is 60 moves to 62, and slot 1 becomes the hole.
  for (uint32_t j = (hole + 1) & mask; slots[j] != 0; j = (j + 1) & mask) {
    const uint32_t home = slotOf(slots[j], capacity);
    // Move j into the hole unless its home lies cyclically in (hole, j].
    const bool homeBetween = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
    if (!homeBetween) {
      slots[hole] = slots[j];
      hole = j;
    }
  }
  slots[hole] = 0;
  --count;
}

}  // namespace vex
