#include "api/form_resources_api.h"

#include "api/doc_handle.h"
#include "document/file/mutex_hold.h"
#include "document/pages/form_xobject.h"
#include "fonts/layout/page_content.h"
#include "fonts/pdf_font.h"

namespace vex {

ResourceEntry* apiAddFormResFont(DocHandle* doc, FormXObject* form, PdfFont* font) {
  if (doc == nullptr || form == nullptr || font == nullptr) return nullptr;
  MutexHold hold(&doc->mutex);
  return form->addFontResource(font->objectRef.objNum, font->objectRef.gen);
}

ResourceEntry* apiAddFormResImage(DocHandle* doc, FormXObject* form, int32_t imageObjNum) {
  if (doc == nullptr || form == nullptr || imageObjNum <= 0) return nullptr;
  MutexHold hold(&doc->mutex);
  return form->addImageResource(imageObjNum, 0);
}

ResourceEntry* apiAddFormResGState(DocHandle* doc, FormXObject* form, int32_t gstateObjNum) {
  if (doc == nullptr || form == nullptr || gstateObjNum <= 0) return nullptr;
  MutexHold hold(&doc->mutex);
  return form->addGStateResource(gstateObjNum, 0);
}

ResourceEntry* apiAddFormResForm(DocHandle* doc, FormXObject* form, FormXObject* sub) {
  if (doc == nullptr || form == nullptr || sub == nullptr) return nullptr;
  MutexHold hold(&doc->mutex);
  const PdfObject& v = sub->value;
  if (v.kind != KIND_STREAM || v.stream == nullptr) return nullptr;
  return form->addFormResource(v.stream->objNum, v.stream->gen);
}

bool apiSetFormContent(DocHandle* doc, FormXObject* form, const FixedRect& box, const PageContent* content) {
  if (doc == nullptr || form == nullptr || content == nullptr) return false;
  MutexHold hold(&doc->mutex);
  return form->setContent(box, content->data(), content->length);
}

bool apiSetFormTransparency(DocHandle* doc, FormXObject* form, bool isolated, bool knockout) {
  if (doc == nullptr || form == nullptr) return false;
  MutexHold hold(&doc->mutex);
  return form->setTransparency(isolated, knockout);
}

}  // namespace vex
