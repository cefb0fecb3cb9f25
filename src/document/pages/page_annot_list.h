// The annotations of a page whose content is loaded, in the order of its
// Annots array: entry i is the annotation of item i (null where an item
// gives no annotation object). Items naming one object share one annotation,
// which the list owns once. Room is made apart from inserting, so an edit can
// make sure of its slot before it changes the document, and an insert that
// cannot be done changes nothing.
#pragma once

#include <cstdint>

#include "base/grow_array.h"
#include "document/services/annot_services.h"

namespace vex {

class PageAnnotList {
 public:
  PageAnnotList() = default;
  ~PageAnnotList() { clear(); }
  PageAnnotList(const PageAnnotList&) = delete;
  PageAnnotList& operator=(const PageAnnotList&) = delete;

  int32_t size() const { return count_; }
  PdfAnnotBase* operator[](int32_t i) const { return items_[i].annot; }
  // The count as a lasting reference (the page shows it as annotCount).
  const int32_t& countRef() const { return count_; }

  // Room for n more entries; false (nothing changed) when it cannot be had.
  [[nodiscard]] bool reserveMore(int32_t n);
  // Puts annot (owned from now on, may be null) at index, later entries
  // moving up. False, with nothing changed and annot still the caller's,
  // for an index outside 0..size or when no room can be had.
  [[nodiscard]] bool insert(int32_t index, PdfAnnotBase* annot);
  [[nodiscard]] bool append(PdfAnnotBase* annot) { return insert(count_, annot); }
  // Appends the annotation of entry `of` once more (an Annots item naming
  // the same object); the list still owns it once. False without room.
  [[nodiscard]] bool appendSame(int32_t of);
  // Whether the annotation at index is listed at another index too.
  bool listedElsewhere(int32_t index) const;
  // Takes the entry at index out of the list (later entries move down) and
  // hands it to the caller; null for an index out of range. An annotation
  // listed elsewhere too stays the list's (the caller must not delete it).
  PdfAnnotBase* take(int32_t index);
  // The last index holding annot, -1 when none does (or annot is null).
  int32_t lastIndexOf(const PdfAnnotBase* annot) const;
  // Deletes every annotation and frees the block.
  void clear();

 private:
  struct Slot {
    PdfAnnotBase* annot;
    bool owns;  // the one entry of each annotation that deletes it
  };
  GrowArray<Slot> items_;
  // items_.size(), kept here so that the page can show it by reference.
  int32_t count_ = 0;
};

}  // namespace vex
