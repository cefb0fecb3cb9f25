/*
 * Puts fonts, images, graphics states and other forms into a form's resources, and sets the form's
 * content and transparency group. Arguments are checked first, then the document mutex is held
 * while the form changes. Each add function lets the form choose or find the entry, then has the
 * document's record store turn that entry into a lasting handle.
 */
#include "api/form_resources_api.h"

#include "api/content_builder.h"
#include "api/doc_handle.h"
#include "document/file/mutex_hold.h"
#include "document/pages/form_xobject.h"
#include "fonts/layout/page_content.h"
#include "fonts/pdf_font.h"

namespace vex {

NamedResource* apiAddFormResFont(DocHandle* doc, FormXObject* form, const PdfFont* font) {
  if (doc == nullptr || form == nullptr || font == nullptr) return nullptr;
  MutexHold hold(&doc->mutex);
  const ObjectRef ref = font->objectRef;
  // The form is passed both as holder and as owner of the resource set, with no page, so dropping
  // the form's records also ends this one. A null entry from the form comes back as a null record.
  return doc->named.name(doc, form, nullptr, form, ResourceKind::Font, form->addFontResource(ref.objNum, ref.gen),
                         ref);
}

NamedResource* apiAddFormResImage(DocHandle* doc, FormXObject* form, const MadeObject* image) {
  // MadeObject serves images and graphics states alike, so the kind test is what keeps a graphics
  // state's number from being added as an image.
  if (doc == nullptr || form == nullptr || image == nullptr || image->kind != MadeKind::Image) return nullptr;
  MutexHold hold(&doc->mutex);
  const ObjectRef ref = image->ref;
  return doc->named.name(doc, form, nullptr, form, ResourceKind::Image, form->addImageResource(ref.objNum, ref.gen),
                         ref);
}

NamedResource* apiAddFormResGState(DocHandle* doc, FormXObject* form, const MadeObject* gstate) {
  if (doc == nullptr || form == nullptr || gstate == nullptr || gstate->kind != MadeKind::GState) return nullptr;
  MutexHold hold(&doc->mutex);
  const ObjectRef ref = gstate->ref;
  return doc->named.name(doc, form, nullptr, form, ResourceKind::GState,
                         form->addGStateResource(ref.objNum, ref.gen), ref);
}

NamedResource* apiAddFormResForm(DocHandle* doc, FormXObject* form, FormXObject* sub) {
  if (doc == nullptr || form == nullptr || sub == nullptr) return nullptr;
  MutexHold hold(&doc->mutex);
  const PdfObject& v = sub->value;
  // The object number is taken from the form's stream, so a form whose value is no stream has
  // nothing to be named by.
  if (v.kind != KIND_STREAM || v.stream == nullptr) return nullptr;
  const ObjectRef ref{v.stream->objNum, v.stream->gen};
  return doc->named.name(doc, form, nullptr, form, ResourceKind::Form, form->addFormResource(ref.objNum, ref.gen),
                         ref);
}

bool apiSetFormContent(DocHandle* doc, FormXObject* form, const FixedRect& box, const ContentBuilder* content) {
  if (doc == nullptr || form == nullptr || content == nullptr) return false;
  MutexHold hold(&doc->mutex);
  // Checked under the same mutex hold as the change that follows, so no other operation taking
  // this mutex can alter the resources in between.
  if (!builderResourcesHeld(content, doc, form->resources)) return false;
  return form->setContent(box, content->data(), content->length);
}

bool apiSetFormTransparency(DocHandle* doc, FormXObject* form, bool isolated, bool knockout) {
  if (doc == nullptr || form == nullptr) return false;
  MutexHold hold(&doc->mutex);
  return form->setTransparency(isolated, knockout);
}

}  // namespace vex
