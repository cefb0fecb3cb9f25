#include "document/pages/page_annot_list.h"

namespace vex {

bool PageAnnotList::reserveMore(int32_t n) {
  if (n < 0) return false;
  return items_.reserve(int64_t{count_} + n);
}

bool PageAnnotList::insert(int32_t index, PdfAnnotBase* annot) {
  if (index < 0 || index > count_ || !reserveMore(1)) return false;
  std::unique_ptr<PdfAnnotBase> owned(annot);
  if (!items_.insertAt(index, std::move(owned))) {  // cannot fail: room was made
    (void)owned.release();
    return false;
  }
  count_ = items_.size();
  return true;
}

PdfAnnotBase* PageAnnotList::take(int32_t index) {
  if (index < 0 || index >= count_) return nullptr;
  PdfAnnotBase* annot = items_[index].release();
  items_.removeAt(index);
  count_ = items_.size();
  return annot;
}

int32_t PageAnnotList::lastIndexOf(const PdfAnnotBase* annot) const {
  if (annot == nullptr) return -1;
  for (int32_t i = count_ - 1; i >= 0; --i)
    if (items_[i].get() == annot) return i;
  return -1;
}

void PageAnnotList::clear() {
  items_.clear();
  count_ = 0;
}

}  // namespace vex
