#include "editing/page_content_append.h"

#include <algorithm>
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
#include "render/device/gstate.h"
#include "render/device/state_probe_device.h"

namespace vex {

namespace {

// Restores without a save beyond this many are not matched (the engine
// keeps no more saves than this open either).
constexpr int32_t kMaxLeadingSaves = kMaxStateDepth;

// What the page's content leaves open at its end.
struct LeftState {
  int32_t openLevels = 0;
  int32_t unmatchedRestores = 0;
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
  out->unmatchedRestores = probe.unmatchedRestores;
  return true;
}

// The saves put before the old content: one that the appended text
// restores, so that it starts from the state a page starts with (text
// render mode, dash, spacing, rendering intent, matrix, clip, graphics
// state entries: nothing the old content set stays), and one for each
// restore of the old content that finds no save open, so that none of
// those takes the first away (they restore the page's starting state, as
// the engine's drawing of the old content did).
ObjectRef newLeadingSaves(PdfDocument* doc, int32_t unmatchedRestores) {
  const int64_t count = 1 + static_cast<int64_t>(std::min(unmatchedRestores, kMaxLeadingSaves));
  PageContent text;
  for (int64_t i = 0; i < count; ++i)
    if (!text.appendText("q\r\n")) return {0, 0};
  return newFlateStream(doc, reinterpret_cast<const uint8_t*>(text.text), text.length);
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
  const ObjectRef lead = newLeadingSaves(doc, left.unmatchedRestores);
  if (lead.objNum == 0) return false;

  // Every save the old content leaves open is restored, then the leading
  // one: the new text starts from the page matrix.
  Matrix m = page->pageMatrix;
  invertMatrix(m);
  const int64_t levels = static_cast<int64_t>(left.openLevels) + 1;
  PageContent text;
  bool ok = true;
  for (int64_t i = 0; i < levels && ok; ++i) ok = text.appendText("Q\r\n");
  ok = ok && text.appendText("q\r\n0 G\r\n0 g\r\n");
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
  if (!arrayAppendRef(items, lead.objNum, lead.gen)) return false;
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
