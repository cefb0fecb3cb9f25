#include "annots/annot_edit.h"

#include "document/file/object_store.h"
#include "document/file/pdf_document.h"

namespace vex {

AnnotDictEdit::AnnotDictEdit(PdfDocument* doc, int32_t objNum, int32_t gen) : doc_(doc), objNum_(objNum), gen_(gen) {
  if (doc != nullptr && objNum > 0) doc->getIndirectObject(value_.get(), objNum, gen);
}

bool AnnotDictEdit::commit() {
  if (failed_ || value_->kind != KIND_DICT) return false;
  // The slot takes the dictionary itself: this edit is done with it.
  return storeObjectMove(doc_, objNum_, gen_, value_.get());
}

}  // namespace vex
