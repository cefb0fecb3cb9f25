// Objects built for one change and stored together: every slot is taken
// in the document's table of changed objects before the first value goes
// in, so a failure stores nothing and leaves earlier values as they were.
#pragma once

#include <cstdint>

#include "base/pdf_value.h"
#include "base/status.h"
#include "document/create/new_objects.h"

namespace vex {

class PdfDocument;

class ObjectBatch {
 public:
  static constexpr int32_t kMaxObjects = 8;

  // Takes the value (left null); false when the batch is full.
  bool add(ObjectRef ref, PdfValue* value);
  // Stores every value; noMemory (nothing stored) when a slot cannot be had.
  Status storeAll(PdfDocument* doc);

 private:
  ObjectRef refs_[kMaxObjects] = {};
  PdfValue values_[kMaxObjects];
  int32_t count_ = 0;
};

}  // namespace vex
