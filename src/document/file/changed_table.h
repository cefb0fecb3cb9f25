// The table of new and changed objects. Every slot is a block of its own,
// so a slot's value stays at one address while the document is open: the
// application holds pointers to these values (low-level object handles),
// and growing the table must not move them. Slot i is reached through an
// index of pointers that grows like any array.
//
// A save that wrote the slots retires them: they leave the table (the next
// edit of the object takes a new slot), and by default their values are
// freed. Once keepSavedValues() was asked for, retired slots keep their
// values, unreachable for the writer but still readable through a pointer
// taken before the save, until the document is closed. A slot marked held
// (its value handed to the application, which may write through it at any
// time) does not retire: it stays the object's changed value, and every
// save writes it again.
#pragma once

#include <cstdint>

#include "base/grow_array.h"
#include "base/pdf_object.h"

namespace vex {

// One entry of the table of new or changed objects; the slot owns the value.
struct ChangedObject {
  int32_t objNum;
  int32_t gen;
  PdfObject value;
  bool held = false;  // stays in the table across saves (see above)
};

class ChangedTable {
 public:
  ChangedTable() = default;
  ~ChangedTable() { clear(); }
  ChangedTable(const ChangedTable&) = delete;
  ChangedTable& operator=(const ChangedTable&) = delete;

  int32_t size() const { return index_.size(); }
  bool empty() const { return index_.empty(); }
  // Room of the index before it must grow.
  int32_t capacity() const { return index_.capacity(); }
  // The index block (grown with memRealloc).
  ChangedObject** data() { return index_.data(); }
  ChangedObject& operator[](int32_t i) { return *index_[i]; }
  const ChangedObject& operator[](int32_t i) const { return *index_[i]; }

  // A new slot holding item (its value moved in, left null). False when no
  // slot or index room could be had: the table and item are unchanged.
  [[nodiscard]] bool append(const ChangedObject& item);

  // Slots from n on leave the table: freed with their values, or kept aside
  // with them (keepSavedValues).
  void truncate(int32_t n);
  // A committed save: the held slots stay, moved to the front in their
  // order (the caller points their entries at their new places); the others
  // leave as truncate makes them.
  void keepHeldOnly();
  // Frees every slot, live and retired (the document's close).
  void clear();

  // From now on retired slots keep their values until clear().
  void keepSavedValues() { keepRetired_ = true; }
  bool keepsSavedValues() const { return keepRetired_; }
  int32_t retiredCount() const { return retired_.size(); }

  class Iterator {
   public:
    explicit Iterator(ChangedObject** at) : at_(at) {}
    ChangedObject& operator*() const { return **at_; }
    ChangedObject* operator->() const { return *at_; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator!=(const Iterator& o) const { return at_ != o.at_; }
    bool operator==(const Iterator& o) const { return at_ == o.at_; }

   private:
    ChangedObject** at_;
  };
  Iterator begin() { return Iterator(index_.begin()); }
  Iterator end() { return Iterator(index_.end()); }

 private:
  GrowArray<ChangedObject*> index_;
  GrowArray<ChangedObject*> retired_;
  bool keepRetired_ = false;

  static void freeSlot(ChangedObject* slot);
};

}  // namespace vex
