/*
 * Keeps a page's annotations in slots, where one slot per annotation carries the duty to delete
 * it. insert creates the owning slot, appendSame adds slots that merely share, and take passes
 * ownership on. Each change copies the array's size into count_, which the page reads by
 * reference.
 */
#include "document/pages/page_annot_list.h"

namespace vex {

bool PageAnnotList::reserveMore(int32_t n) {
  if (n < 0) return false;
  // Added in 64 bits, so a large n cannot overflow the sum.
  return items_.reserve(int64_t{count_} + n);
}

// An annotation already listed must go through appendSame, or two slots would delete it.
bool PageAnnotList::insert(int32_t index, PdfAnnotBase* annot) {
  if (index < 0 || index > count_ || !reserveMore(1)) return false;
  if (!items_.insertAt(index, Slot{annot, true})) return false;  // cannot fail: room was made
  count_ = items_.size();
  return true;
}

bool PageAnnotList::appendSame(int32_t of) {
  if (of < 0 || of >= count_ || !reserveMore(1)) return false;
  if (!items_.append(Slot{items_[of].annot, false})) return false;
  count_ = items_.size();
  return true;
}

bool PageAnnotList::listedElsewhere(int32_t index) const {
  if (index < 0 || index >= count_ || items_[index].annot == nullptr) return false;
  for (int32_t i = 0; i < count_; ++i)
    if (i != index && items_[i].annot == items_[index].annot) return true;
  return false;
}

PdfAnnotBase* PageAnnotList::take(int32_t index) {
  if (index < 0 || index >= count_) return nullptr;
  const Slot slot = items_[index];
  items_.removeAt(index);
  count_ = items_.size();
  if (slot.owns && slot.annot != nullptr) {
    // Another entry of the same annotation becomes its owner.
    for (int32_t i = 0; i < count_; ++i) {
      // With one annotation at 0 (owner) and 2, taking 0 makes the slot now at 1 the owner.
      if (items_[i].annot == slot.annot) {
        items_[i].owns = true;
        break;
      }
    }
  }
  return slot.annot;
}

int32_t PageAnnotList::lastIndexOf(const PdfAnnotBase* annot) const {
  if (annot == nullptr) return -1;
  for (int32_t i = count_ - 1; i >= 0; --i)
    if (items_[i].annot == annot) return i;
  return -1;
}

void PageAnnotList::clear() {
  for (int32_t i = 0; i < count_; ++i)
    if (items_[i].owns) delete items_[i].annot;
  items_.clear();
  count_ = 0;
}

}  // namespace vex
