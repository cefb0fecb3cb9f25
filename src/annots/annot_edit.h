// One edit of an annotation dictionary as every annotation operation makes
// it: the dictionary is loaded afresh by the annotation's reference, the
// caller changes its entries, and commit stores the whole dictionary as the
// document's changed object, which the next save writes. A direct annotation
// (reference 0) or a dangling reference gives no dictionary: nothing can be
// changed or recorded. The annotation classes of every subtype use it for
// their own entries.
#pragma once

#include <cstdint>

#include "base/pdf_value.h"
#include "document/file/held_object.h"

namespace vex {

class PdfDocument;

class AnnotDictEdit {
 public:
  // Loads the dictionary of (objNum, gen); nothing for object number 0.
  // While that annotation loads (AnnotLoadScope), a copy of the dictionary
  // it loads from.
  AnnotDictEdit(PdfDocument* doc, int32_t objNum, int32_t gen);
  AnnotDictEdit(const AnnotDictEdit&) = delete;
  AnnotDictEdit& operator=(const AnnotDictEdit&) = delete;

  // The loaded dictionary to change, or null when there is none.
  PdfDict* dict() { return value_->kind == KIND_DICT ? value_->dict : nullptr; }
  explicit operator bool() const { return value_->kind == KIND_DICT; }

  // Stores a copy of the dictionary as the changed object. False, with
  // nothing recorded, when there is no dictionary, a change before failed
  // (fail()) or the document gives no slot: callers then leave their
  // in-memory copy as it was and report failure.
  [[nodiscard]] bool commit();
  // Marks the edit as failed (a dictionary setter could not allocate), so
  // that commit records nothing.
  void fail() { failed_ = true; }
  // Records a setter's result: false fails the edit. Returns ok.
  bool check(bool ok) {
    if (!ok) failed_ = true;
    return ok;
  }

 private:
  PdfDocument* doc_;
  int32_t objNum_;
  int32_t gen_;
  PdfValue value_;
  bool failed_ = false;
};

// Marks the load of an annotation from dict, which the caller resolved by
// the annotation's reference (objNum, gen) and keeps for the scope's life.
// Until a change of the object is stored, dict is what reading the object
// again would give: the edits the load makes (an appearance made for a file
// that has none, a Rect widened to the drawing) start from a copy of it
// rather than parsing the object again, which a long Contents makes costly.
class AnnotLoadScope {
 public:
  AnnotLoadScope(PdfDocument* doc, int32_t objNum, int32_t gen, const PdfDict* dict);
  ~AnnotLoadScope();
  AnnotLoadScope(const AnnotLoadScope&) = delete;
  AnnotLoadScope& operator=(const AnnotLoadScope&) = delete;

 private:
  PdfDocument* doc_;
  HeldObject before_;
};

}  // namespace vex
