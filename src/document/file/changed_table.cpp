#include "document/file/changed_table.h"

#include <new>

#include "base/mem.h"

namespace vex {

void ChangedTable::freeSlot(ChangedObject* slot) {
  if (slot == nullptr) return;
  clearValue(&slot->value);
  memFree(slot);
}

bool ChangedTable::append(const ChangedObject& item) {
  // The index first: its growth is the step that can fail with the table
  // full, and then nothing is made.
  if (!index_.append(nullptr)) return false;
  void* block = memAlloc(sizeof(ChangedObject));
  if (block == nullptr) {
    index_.popBack();
    return false;
  }
  index_.back() = new (block) ChangedObject(item);
  return true;
}

void ChangedTable::truncate(int32_t n) {
  if (n < 0) n = 0;
  for (int32_t i = n; i < index_.size(); ++i) {
    ChangedObject* slot = index_[i];
    index_[i] = nullptr;
    // A slot that cannot be kept aside is freed: its value goes, as without
    // keepSavedValues.
    if (keepRetired_ && retired_.append(slot)) continue;
    freeSlot(slot);
  }
  index_.truncate(n);
}

void ChangedTable::keepHeldOnly() {
  int32_t kept = 0;
  for (int32_t i = 0; i < index_.size(); ++i) {
    ChangedObject* slot = index_[i];
    if (slot != nullptr && slot->held) {
      index_[i] = nullptr;
      index_[kept++] = slot;
    }
  }
  // The moved slots left null places behind; the rest retire.
  for (int32_t i = kept; i < index_.size(); ++i) {
    ChangedObject* slot = index_[i];
    index_[i] = nullptr;
    if (slot == nullptr) continue;
    if (keepRetired_ && retired_.append(slot)) continue;
    freeSlot(slot);
  }
  index_.truncate(kept);
}

void ChangedTable::clear() {
  for (ChangedObject* slot : index_) freeSlot(slot);
  index_.clear();
  for (ChangedObject* slot : retired_) freeSlot(slot);
  retired_.clear();
}

}  // namespace vex
