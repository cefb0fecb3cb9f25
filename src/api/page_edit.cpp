/*
 * Names fonts, images, graphics states and forms in a page's resources, then appends built content
 * that refers to them by those names. Each naming call first puts the object into the page's
 * resources and passes the resulting name to the document's table of named records, all in one
 * hold of the document mutex. Appending comes later and trusts no name: each one the builder used
 * is checked against the page again.
 */
#include "api/page_edit.h"

#include "api/content_builder.h"
#include "api/doc_handle.h"
#include "base/pdf_value.h"
#include "document/file/mutex_hold.h"
#include "document/file/object_store.h"
#include "document/pages/form_xobject.h"
#include "document/pages/pdf_page.h"
#include "document/pages/pdf_resources.h"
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
  // The transform works in place on the copy in r, so the box stored in the page keeps its own
  // coordinates.
  transformRect(page->pageMatrix, r);
  return r;
}

// Whether the page's written Resources name the resource as the builder
// names it.
bool pageDictionaryNames(PdfPage* page, const ResourceName& named) {
  // Images and forms share the XObject category, so both fall through to the last case; the object
  // number passed below tells apart two objects that carry the same name.
  const char* key = named.kind == ResourceKind::Font     ? "Font"
                    : named.kind == ResourceKind::GState ? "ExtGState"
                                                         : "XObject";
  return pageResourcesName(page, key, named.name, named.ref.objNum);
}

}  // namespace

NamedResource* apiAddResFont(DocHandle* doc, const void* holder, PdfPage* page, const PdfFont* font) {
  if (doc == nullptr || page == nullptr || font == nullptr) return nullptr;
  MutexHold hold(&doc->mutex);
  const ObjectRef ref = font->objectRef;
  return doc->named.name(doc, holder, page, nullptr, ResourceKind::Font, addResFont(page, ref), ref);
}

NamedResource* apiAddResImage(DocHandle* doc, const void* holder, PdfPage* page, const MadeObject* image) {
  if (doc == nullptr || page == nullptr || image == nullptr || image->kind != MadeKind::Image) return nullptr;
  MutexHold hold(&doc->mutex);
  return doc->named.name(doc, holder, page, nullptr, ResourceKind::Image, addResImage(page, image->ref), image->ref);
}

NamedResource* apiAddResGState(DocHandle* doc, const void* holder, PdfPage* page, const MadeObject* gstate) {
  if (doc == nullptr || page == nullptr || gstate == nullptr || gstate->kind != MadeKind::GState) return nullptr;
  MutexHold hold(&doc->mutex);
  return doc->named.name(doc, holder, page, nullptr, ResourceKind::GState, addResGState(page, gstate->ref),
                         gstate->ref);
}

NamedResource* apiAddResForm(DocHandle* doc, const void* holder, PdfPage* page, FormXObject* form) {
  if (doc == nullptr || page == nullptr || form == nullptr) return nullptr;
  MutexHold hold(&doc->mutex);
  const PdfObject& v = form->value;
  // The reference is taken from the stream, so a form whose value is not a stream has nothing to
  // be named by and is refused before the resources change.
  if (v.kind != KIND_STREAM || v.stream == nullptr) return nullptr;
  const ObjectRef ref{v.stream->objNum, v.stream->gen};
  return doc->named.name(doc, holder, page, nullptr, ResourceKind::Form, addResForm(page, ref), ref);
}

bool apiAddContent(DocHandle* doc, PdfPage* page, const ContentBuilder* content, bool flushFonts) {
  if (doc == nullptr || page == nullptr || content == nullptr) return false;
  MutexHold hold(&doc->mutex);
  if (!builderResourcesHeld(content, doc, page->resources)) return false;
  // This looks at the page dictionary, where the test above looked at the loaded resources. The
  // whole list is walked before addContent runs, so one name that fails refuses the content with
  // nothing half appended.
  for (const ResourceName& named : content->used) {
    if (!pageDictionaryNames(page, named)) return false;
  }
  return addContent(page, content, flushFonts);
}

FixedRect pageCropBox(const PdfPage* page) { return pageBox(page, true); }
FixedRect pageMediaBox(const PdfPage* page) { return pageBox(page, false); }

}  // namespace vex
