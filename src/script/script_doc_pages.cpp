// The page members of the Doc object: newPage, deletePages, movePage,
// getPageBox and getPageRotation. Each reads its arguments first, then
// works on the document (page references taken and given back with no
// engine call between them), then pushes its answer.
#include <cmath>

#include "api/doc_handle.h"
#include "base/fixed26.h"
#include "document/pages/pdf_page.h"
#include "script/script_doc_parts.h"
#include "script/script_doc_ref.h"

namespace vex {

namespace {

// The largest page side taken, in points (a page of 200 inches).
constexpr double kMaxPageSide = 14400;

// A page side of a script: fallback unless a finite number in (0, 14400].
float sideOrDefault(duk_context* ctx, duk_idx_t idx, float fallback) {
  const double v = duk_to_number(ctx, idx);
  return v > 0 && v <= kMaxPageSide ? static_cast<float>(v) : fallback;
}

float sideProperty(duk_context* ctx, const char* name, float fallback) {
  duk_get_prop_string(ctx, 0, name);
  const float v = duk_is_undefined(ctx, -1) ? fallback : sideOrDefault(ctx, -1, fallback);
  duk_pop(ctx);
  return v;
}

double fixedToDouble(Fixed26 v) { return static_cast<double>(v) / 67108864.0; }

// The page at index with a reference for the caller, or null for an index
// outside the document (the tree answers a negative index with page 0).
PdfPage* pageInDocument(DocHandle* doc, int32_t index) {
  if (index < 0 || index >= doc->getPageCount()) return nullptr;
  return doc->getPage(index);
}

}  // namespace

bool objectForm(duk_context* ctx) { return duk_get_top(ctx) == 1 && duk_is_object(ctx, 0); }

int32_t intOrDefault(duk_context* ctx, duk_idx_t idx, int32_t fallback) {
  const double v = duk_to_number(ctx, idx);
  if (!(v >= -2147483648.0 && v <= 2147483647.0)) return fallback;  // NaN too
  return static_cast<int32_t>(v);
}

int32_t intProperty(duk_context* ctx, const char* name, int32_t fallback, bool* present) {
  duk_get_prop_string(ctx, 0, name);
  const bool has = !duk_is_undefined(ctx, -1);
  const int32_t v = has ? intOrDefault(ctx, -1, fallback) : fallback;
  duk_pop(ctx);
  if (present != nullptr) *present = has;
  return v;
}

duk_ret_t docNewPage(duk_context* ctx) {
  DocHandle* doc = thisDocument(ctx);
  int64_t index = 0;
  float width = 600, height = 800;
  if (objectForm(ctx)) {
    bool hasPage = false;
    const int32_t nPage = intProperty(ctx, "nPage", 0, &hasPage);
    index = hasPage ? static_cast<int64_t>(nPage) + 1 : 0;
    width = sideProperty(ctx, "nWidth", width);
    height = sideProperty(ctx, "nHeight", height);
  } else {
    // Every argument is read: a missing one is the engine's error.
    index = static_cast<int64_t>(intOrDefault(ctx, 0, 0)) + 1;
    width = sideOrDefault(ctx, 1, width);
    height = sideOrDefault(ctx, 2, height);
  }
  if (index < 0) index = 0;
  if (index > INT32_MAX) index = INT32_MAX;
  doc->releasePage(doc->newPage(static_cast<int32_t>(index), width, height));
  return pushNoOwnResult(ctx);
}

duk_ret_t docDeletePages(duk_context* ctx) {
  DocHandle* doc = thisDocument(ctx);
  int32_t start = 0, end = 0;
  if (objectForm(ctx)) {
    start = intProperty(ctx, "nStart", 0);
    end = intProperty(ctx, "nEnd", 0);
    if (end == 0) end = start;
  }
  // Counted in 64 bits, and never more removals than there are pages.
  int64_t count = static_cast<int64_t>(end) - start + 1;
  const int64_t pages = doc->getPageCount();
  if (count > pages) count = pages;
  if (start < 0) count = 0;  // no page there
  for (int64_t i = 0; i < count; i++) {
    if (doc->removePage(start) == 0) break;
  }
  return pushNoOwnResult(ctx);
}

duk_ret_t docMovePage(duk_context* ctx) {
  DocHandle* doc = thisDocument(ctx);
  int32_t page = 0, after = -1;
  if (objectForm(ctx)) {
    page = intProperty(ctx, "nPage", 0);
    after = intProperty(ctx, "nAfter", -1);
  } else {
    page = intOrDefault(ctx, 0, 0);
    after = intOrDefault(ctx, 1, -1);
  }
  // nAfter + 1 in 64 bits: movePage clamps to the page count.
  int64_t to = static_cast<int64_t>(after) + 1;
  if (to > INT32_MAX) to = INT32_MAX;
  doc->movePage(page, static_cast<int32_t>(to));
  return pushNoOwnResult(ctx);
}

namespace {

// The page index of getPageBox and getPageRotation: nPage of a single
// object argument, else 0.
int32_t boxPageIndex(duk_context* ctx) { return objectForm(ctx) ? intProperty(ctx, "nPage", 0) : 0; }

}  // namespace

duk_ret_t docGetPageBox(duk_context* ctx) {
  DocHandle* doc = thisDocument(ctx);
  if (objectForm(ctx)) {
    duk_get_prop_string(ctx, 0, "cBox");  // read, not used
    duk_pop(ctx);
  }
  const int32_t index = boxPageIndex(ctx);
  PdfPage* page = pageInDocument(doc, index);
  if (page == nullptr) {
    duk_push_null(ctx);  // no such page
    return 1;
  }
  const FixedRect box = page->cropBox;
  doc->releasePage(page);
  const double v[4] = {fixedToDouble(box.x0), fixedToDouble(box.y0), fixedToDouble(box.x1), fixedToDouble(box.y1)};
  duk_push_array(ctx);
  for (duk_uarridx_t i = 0; i < 4; i++) {
    duk_push_number(ctx, v[i]);
    duk_put_prop_index(ctx, -2, i);
  }
  return 1;
}

duk_ret_t docGetPageRotation(duk_context* ctx) {
  DocHandle* doc = thisDocument(ctx);
  const int32_t index = boxPageIndex(ctx);
  PdfPage* page = pageInDocument(doc, index);
  if (page == nullptr) {
    duk_push_null(ctx);
    return 1;
  }
  const int32_t rotate = page->rotate;
  doc->releasePage(page);
  duk_push_int(ctx, rotate);
  return 1;
}

}  // namespace vex
