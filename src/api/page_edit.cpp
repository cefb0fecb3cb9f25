#include "api/page_edit.h"

#include "api/doc_handle.h"
#include "document/file/mutex_hold.h"
#include "document/pages/form_xobject.h"
#include "document/pages/pdf_page.h"
#include "editing/page_content_append.h"
#include "editing/page_resource_names.h"
#include "fonts/pdf_font.h"

namespace vex {

namespace {

FixedRect pageBox(const PdfPage* page, bool crop) {
  FixedRect r;
  rectSetEmpty(r);
  if (page == nullptr) return r;
  r = crop ? page->cropBox : page->mediaBox;
  transformRect(page->pageMatrix, r);
  return r;
}

}  // namespace

ResourceEntry* apiAddResFont(DocHandle* doc, PdfPage* page, PdfFont* font) {
  if (doc == nullptr || page == nullptr || font == nullptr) return nullptr;
  MutexHold hold(&doc->mutex);
  return addResFont(page, font->objectRef);
}

ResourceEntry* apiAddResImage(DocHandle* doc, PdfPage* page, int32_t imageObjNum) {
  if (doc == nullptr || page == nullptr) return nullptr;
  MutexHold hold(&doc->mutex);
  return addResImage(page, ObjectRef{imageObjNum, 0});
}

ResourceEntry* apiAddResGState(DocHandle* doc, PdfPage* page, int32_t gstateObjNum) {
  if (doc == nullptr || page == nullptr) return nullptr;
  MutexHold hold(&doc->mutex);
  return addResGState(page, ObjectRef{gstateObjNum, 0});
}

ResourceEntry* apiAddResForm(DocHandle* doc, PdfPage* page, FormXObject* form) {
  if (doc == nullptr || page == nullptr || form == nullptr) return nullptr;
  MutexHold hold(&doc->mutex);
  const PdfObject& v = form->value;
  if (v.kind != KIND_STREAM || v.stream == nullptr) return nullptr;
  return addResForm(page, ObjectRef{v.stream->objNum, v.stream->gen});
}

bool apiAddContent(DocHandle* doc, PdfPage* page, const PageContent* content, bool flushFonts) {
  if (doc == nullptr || page == nullptr || content == nullptr) return false;
  MutexHold hold(&doc->mutex);
  return addContent(page, content, flushFonts);
}

FixedRect pageCropBox(const PdfPage* page) { return pageBox(page, true); }
FixedRect pageMediaBox(const PdfPage* page) { return pageBox(page, false); }

}  // namespace vex
