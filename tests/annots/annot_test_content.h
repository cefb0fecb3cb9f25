// Reading back a generated appearance: its decoded content, a BBox entry and
// a graphics state of its resources. Inline, for the annotation tests.
#pragma once

#include <memory>
#include <string>

#include "annots/pdf_annot.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/form_xobject.h"
#include "filters/stream_filter.h"

namespace vex {
namespace annottest {

// The decoded content of the annotation's appearance.
inline std::string contentOf(PdfDocument* doc, const PdfAnnot* a) {
  if (a->appearance == nullptr || a->appearance->value.kind != KIND_STREAM) return "<none>";
  std::unique_ptr<StreamFilter> reader(doc->openStreamReader(a->appearance->value.stream));
  if (reader == nullptr) return "<unreadable>";
  std::string out;
  uint8_t buf[512];
  for (int32_t n; (n = reader->read(buf, sizeof buf)) > 0;) out.append(reinterpret_cast<char*>(buf), n);
  return out;
}

inline Fixed26 bboxEntry(const PdfAnnot* a, int i) {
  const PdfObject* b = dictFind(&a->appearance->value.stream->dict, "BBox");
  if (b == nullptr || b->kind != KIND_ARRAY || b->array->count != 4) return -1;
  const PdfObject& v = b->array->items[i];
  return v.kind == KIND_INT ? fixedFromInt(v.intValue) : v.real;
}

// The ExtGState the appearance's resources hold under name (resolved).
inline PdfValue gstateOf(PdfDocument* doc, const PdfAnnot* a, const char* name) {
  PdfValue res, sub, gs;
  resolveInto(doc, res.get(), dictFind(&a->appearance->value.stream->dict, "Resources"));
  if (res->kind == KIND_DICT) resolveInto(doc, sub.get(), dictFind(res->dict, "ExtGState"));
  if (sub->kind == KIND_DICT) resolveInto(doc, gs.get(), dictFind(sub->dict, name));
  return gs;
}

}  // namespace annottest
}  // namespace vex
