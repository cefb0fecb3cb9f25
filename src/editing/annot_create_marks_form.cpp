/*
 * Turns finished content text into a stored form, then gives that form its resources in a second
 * pass: the stored stream is read back, a Resources reference is added to its dictionary, and the
 * result is stored under the same number, so the reference in hand stays right.
 */
#include "editing/annot_create_marks_form.h"

#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "editing/annot_form.h"

namespace vex {

ObjectRef createMarkForm(PdfPage* page, const FixedRect& box, const char* text, int64_t length, const char* gsName,
                         int32_t alpha, const char* blendMode) {
  if (page == nullptr || page->doc == nullptr || text == nullptr || length < 0 || length > MARK_CONTENT_LIMIT)
    return {0, 0};
  const ObjectRef form = createAppearanceForm(page, box, reinterpret_cast<const uint8_t*>(text), length, {0, 0});
  // A failed form leaves here as well, still with objNum 0.
  if (form.objNum == 0 || gsName == nullptr) return form;
  const ObjectRef res = blendMode != nullptr ? createBlendResources(page, gsName, blendMode)
                                             : createGStateResources(page, gsName, alpha);
  if (res.objNum == 0) return {0, 0};
  PdfValue stored;
  page->doc->getIndirectObject(stored.get(), form.objNum, form.gen);
  if (stored->kind != KIND_STREAM || !dictSetRef(&stored->stream->dict, "Resources", res.objNum, res.gen) ||
      !storeObjectCopy(page->doc, form.objNum, form.gen, stored.get()))
    return {0, 0};
  return form;
}

}  // namespace vex
