#include "fonts/pdf/object_batch.h"

#include "document/file/pdf_document.h"

namespace vex {

bool ObjectBatch::add(ObjectRef ref, PdfValue* value) {
  if (count_ >= kMaxObjects || ref.objNum <= 0) return false;
  refs_[count_] = ref;
  values_[count_] = std::move(*value);
  ++count_;
  return true;
}

Status ObjectBatch::storeAll(PdfDocument* doc) {
  if (doc == nullptr) return Status::failed;
  // Slots first: the table may grow (and move) while they are taken, so the
  // pointers are asked for again below, when no slot is added any more.
  for (int32_t i = 0; i < count_; ++i)
    if (doc->putObject(refs_[i].objNum, refs_[i].gen) == nullptr) return Status::noMemory;
  for (int32_t i = 0; i < count_; ++i) {
    ChangedObject* slot = doc->putObject(refs_[i].objNum, refs_[i].gen);
    clearValue(&slot->value);
    slot->value = values_[i].release();
    slot->objNum = refs_[i].objNum;
    slot->gen = refs_[i].gen;
  }
  count_ = 0;
  return Status::ok;
}

}  // namespace vex
