#include "editing/page_content_append.h"

#include <utility>

#include "base/geometry.h"
#include "base/pdf_value.h"
#include "document/create/new_objects.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "document/pages/pdf_resources.h"
#include "document/services/content_services.h"
#include "editing/page_resource_names.h"
#include "fonts/layout/page_content.h"
#include "render/device/state_probe_device.h"

namespace vex {

namespace {

// What the page's content leaves in force at its end.
struct LeftState {
  int32_t openLevels = 0;
  bool clip = false;
  Matrix ctm = MATRIX_IDENTITY;
  uint8_t strokeAlpha = 255;
  uint8_t fillAlpha = 255;
};

bool probePage(PdfPage* page, LeftState* out) {
  StateProbeDevice probe;
  ReplayRecord record;
  record.nested = 0;
  record.matrix = page->pageMatrix;
  record.content = page->content;
  record.resources = page->resources;
  record.device = &probe;
  record.status = nullptr;
  if (servicesOf(page->doc).content()->replayContent(&record) != 0) return false;
  out->openLevels = probe.unbalancedSaves;
  out->clip = probe.clipAtEnd != 0;
  out->ctm = probe.endCtm;
  out->strokeAlpha = probe.strokeAlphaAtEnd;
  out->fillAlpha = probe.fillAlphaAtEnd;
  return true;
}

// A graphics state with both alphas 1, named in the page's resources; its
// name or null.
const char* opaqueStateName(PdfPage* page) {
  const ObjectRef ref = newGState(page->doc);
  if (ref.objNum == 0) return nullptr;
  setGStateFillAlpha(page->doc, ref, 255);
  setGStateStrokeAlpha(page->doc, ref, 255);
  const ResourceEntry* e = addResGState(page, ref);
  return e != nullptr ? e->name : nullptr;
}

// The items of Contents as they stand: a resolved array's items, or the one
// reference.
bool appendOldContents(PdfPage* page, PdfArray* out) {
  const PdfObject* contents = dictFind(&page->dict, "Contents");
  if (contents == nullptr) return true;
  PdfValue resolved;
  resolveInto(page->doc, resolved.get(), contents);
  if (resolved->kind == KIND_ARRAY) {
    for (int32_t i = 0; i < resolved->array->count; ++i)
      if (!arrayAppend(out, &resolved->array->items[i])) return false;
    return true;
  }
  if (contents->kind == KIND_REF) return arrayAppend(out, contents);
  return true;
}

}  // namespace

bool addContent(PdfPage* page, const PageContent* content, bool flushFonts) {
  if (content == nullptr || page == nullptr || page->doc == nullptr || page->useCount <= 0 ||
      content->text == nullptr || content->length <= 0)
    return false;
  PdfDocument* doc = page->doc;
  LeftState left;
  if (!probePage(page, &left)) return false;

  // A clip left at the outermost level cannot be undone by Q: the old
  // content then goes inside one more q ... Q of its own, and the new text
  // starts from the page matrix.
  Matrix m = left.ctm;
  int32_t levels = left.openLevels;
  ObjectRef lead{0, 0};
  if (left.clip) {
    static const char kSave[] = "q\r\n";
    lead = newFlateStream(doc, reinterpret_cast<const uint8_t*>(kSave), 3);
    if (lead.objNum == 0) return false;
    m = page->pageMatrix;
    if (levels < INT32_MAX) ++levels;
  }
  invertMatrix(m);

  PageContent text;
  bool ok = true;
  for (int32_t i = 0; i < levels && ok; ++i) ok = text.appendText("Q\r\n");
  ok = ok && text.appendText("q\r\n0 G\r\n0 g\r\n");
  if (ok && !left.clip && (left.strokeAlpha & left.fillAlpha) != 255) {
    const char* name = opaqueStateName(page);
    if (name != nullptr) ok = text.appendText("/") && text.appendText(name) && text.appendText(" gs\r\n");
  }
  ok = ok && text.appendFormat("%f %f %f %f %f %f cm\r\n", static_cast<double>(fixedToFloat(m.a)),
                               static_cast<double>(fixedToFloat(m.b)), static_cast<double>(fixedToFloat(m.c)),
                               static_cast<double>(fixedToFloat(m.d)), static_cast<double>(fixedToFloat(m.e)),
                               static_cast<double>(fixedToFloat(m.f)));
  ok = ok && text.append(content->text, content->length) && text.appendText("Q\r\n");
  if (!ok) return false;
  const ObjectRef added = newFlateStream(doc, reinterpret_cast<const uint8_t*>(text.text), text.length);
  if (added.objNum == 0) return false;

  // Every new object is in place: only now does the page change.
  PdfValue array;
  PdfArray* items = setArrayValue(array.get());
  if (items == nullptr) return false;
  if (lead.objNum != 0 && !arrayAppendRef(items, lead.objNum, lead.gen)) return false;
  if (!appendOldContents(page, items) || !arrayAppendRef(items, added.objNum, added.gen)) return false;
  PdfDict updated;
  if (!copyDict(&updated, &page->dict) || !dictSet(&updated, "Contents", array.get())) return false;
  if (page->objNum != 0 && !storeDictCopy(doc, page->objNum, page->gen, &updated)) return false;
  std::swap(page->dict.entries, updated.entries);
  std::swap(page->dict.count, updated.count);
  std::swap(page->dict.capacity, updated.capacity);
  page->contentsArray = 1;

  // A font that cannot write its data now fails again, and is reported, at
  // the save that flushes every font.
  if (flushFonts && page->resources != nullptr) static_cast<void>(page->resources->flushFonts());

  ContentServices* cs = servicesOf(doc).content();
  cs->deleteCompiledContent(page->content);
  page->content = nullptr;
  page->compileContents(nullptr);
  return true;
}

}  // namespace vex
