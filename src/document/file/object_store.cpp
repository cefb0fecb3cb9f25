/*
 * Stores and reads object values for edits. Both copying stores build a private deep copy first
 * and then hand it to storeObjectMove, so a failed copy never takes a slot in the changed-object
 * table.
 */
#include "document/file/object_store.h"

#include "base/pdf_value.h"
#include "document/file/pdf_document.h"

namespace vex {

bool storeObjectMove(PdfDocument* doc, int32_t objNum, int32_t gen, PdfObject* value) {
  // Ownership passes before a slot is sought, so the caller's value is gone on failure too and
  // must not be used again.
  PdfValue taken = PdfValue::adopt(value);  // freed here when no slot takes it
  ChangedObject* slot = doc != nullptr ? doc->putObject(objNum, gen) : nullptr;
  if (slot == nullptr) return false;
  taken.moveTo(&slot->value);
  slot->objNum = objNum;
  slot->gen = gen;
  return true;
}

bool storeObjectCopy(PdfDocument* doc, int32_t objNum, int32_t gen, const PdfObject* value) {
  PdfValue copy;
  if (!copyValue(copy.get(), value)) {
    return false;
  }
  return storeObjectMove(doc, objNum, gen, copy.get());
}

bool storeDictCopy(PdfDocument* doc, int32_t objNum, int32_t gen, const PdfDict* dict) {
  PdfValue copy;
  PdfDict* d = setDictValue(copy.get());
  if (d == nullptr || !copyDict(d, dict)) {
    return false;
  }
  return storeObjectMove(doc, objNum, gen, copy.get());
}

void resolveInto(PdfDocument* doc, PdfObject* out, const PdfObject* value) {
  // Clearing comes first, so value must not be out itself or lie inside it. A reference with no
  // document leaves out null.
  clearValue(out);
  if (value == nullptr) return;
  if (value->kind == KIND_REF) {
    if (doc != nullptr) doc->getIndirectObject(out, value->objNum, value->gen);
    return;
  }
  copyValue(out, value);
}

int32_t readIntValue(PdfDocument* doc, const PdfObject* value) {
  if (value == nullptr) return 0;
  if (value->kind == KIND_INT) return value->intValue;
  if (value->kind == KIND_REAL) {
    const int64_t r = fixedRound(value->real);
    return r > INT32_MAX ? INT32_MAX : r < INT32_MIN ? INT32_MIN : static_cast<int32_t>(r);
  }
  if (value->kind == KIND_REF && doc != nullptr) {
    PdfValue tmp;
    doc->getIndirectObject(tmp.get(), value->objNum, value->gen);
    // The null document limits the recursion to this one level.
    int32_t v = tmp->kind == KIND_REF ? 0 : readIntValue(nullptr, tmp.get());
    return v;
  }
  return 0;
}

}  // namespace vex
