#include "annots/annot_edit.h"

#include "document/file/object_store.h"
#include "document/file/pdf_document.h"

namespace vex {

AnnotDictEdit::AnnotDictEdit(PdfDocument* doc, int32_t objNum, int32_t gen) : doc_(doc), objNum_(objNum), gen_(gen) {
  if (doc == nullptr || objNum <= 0) return;
  // A stored change may differ from the dictionary being loaded: it is taken
  // as it stands now (a copy, no parsing either).
  const HeldObject& held = doc->heldAnnot;
  if (held.dict != nullptr && held.objNum == objNum && held.gen == gen && !doc->isObjectChanged(objNum)) {
    PdfDict* dict = setDictValue(value_.get());
    if (dict != nullptr && copyDict(dict, held.dict)) return;
  }
  doc->getIndirectObject(value_.get(), objNum, gen);
}

bool AnnotDictEdit::commit() {
  if (failed_ || value_->kind != KIND_DICT) return false;
  // The slot takes the dictionary itself: this edit is done with it.
  return storeObjectMove(doc_, objNum_, gen_, value_.get());
}

AnnotLoadScope::AnnotLoadScope(PdfDocument* doc, int32_t objNum, int32_t gen, const PdfDict* dict)
    : doc_(doc) {
  if (doc_ == nullptr) return;
  before_ = doc_->heldAnnot;
  doc_->heldAnnot = objNum > 0 ? HeldObject{objNum, gen, dict} : HeldObject{};
}

AnnotLoadScope::~AnnotLoadScope() {
  if (doc_ != nullptr) doc_->heldAnnot = before_;
}

}  // namespace vex
