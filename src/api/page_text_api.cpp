/*
 * Extraction replays the page into a PageTextObjs, which serves as the render device and keeps the
 * character records. Searching and word alignment then work on a flat copy of the records' units,
 * rebuilt on every call, so apiObjsStart has to come first for them to find anything.
 */
#include "api/page_text_api.h"

#include <new>

#include "api/page_handle.h"
#include "base/grow_array.h"
#include "document/pages/pdf_page.h"
#include "render/device/render_device.h"
#include "text/extract/page_text_objs.h"

namespace vex {

namespace {

// One UTF-16 unit per record, as the search compares them.
bool pageUnits(const PageTextObjs& objs, GrowArray<uint16_t>& units) {
  const int32_t n = objs.recordCount();
  if (!units.reserve(n)) return false;
  // Positions in units equal record indexes, so a match leads straight back to its records; the
  // mask keeps this one to one, turning 0x1F600 into 0xF600 instead of a surrogate pair.
  for (int32_t i = 0; i < n; ++i)
    if (!units.append(static_cast<uint16_t>(objs.record(i)->unicode & 0xFFFF))) return false;
  return true;
}

}  // namespace

void apiObjsStart(PageHandle* p, bool rightToLeft) {
  if (p == nullptr || p->textExtracted != 0 || p->page == nullptr) return;
  // A run that did not finish may have left records: start from none.
  p->textObjs.reset(new (std::nothrow) PageTextObjs);
  if (!p->textObjs) return;
  const FixedRect box = p->page->displayedBox();
  p->textObjs->pageBox = {0, 0, fixedWrapSub(box.x1, box.x0), fixedWrapSub(box.y1, box.y0)};
  p->textObjs->rightToLeft = rightToLeft ? 1 : 0;
  if (p->contentLoaded == 0) p->contentLoaded = loadPageContent(p->doc, p->page, &p->status);
  if (p->contentLoaded == 0) return;
  // Only this run's completion counts (a render may have finished before).
  p->status.fetch_and(~int32_t{RENDER_FINISHED}, std::memory_order_acq_rel);
  renderPage(p->doc, p->page, p->textObjs.get(), MATRIX_IDENTITY, true, &p->status);
  // Without the finished bit textExtracted stays 0, and the next call discards these records and
  // extracts again.
  if ((p->status.load(std::memory_order_acquire) & RENDER_FINISHED) != 0) p->textExtracted = 1;
}

const PageTextObjs* apiObjs(const PageHandle* p) { return p != nullptr ? p->textObjs.get() : nullptr; }

void apiFind(const PageHandle* p, const uint16_t* key, int32_t n, bool matchCase, bool wholeWord, bool blankAware,
             bool skipBlanks, SearchResult& out) {
  GrowArray<uint16_t> units;
  const PageTextObjs* objs = apiObjs(p);
  // Running out of memory is marked as truncated to tell it from no match; null objs just searches
  // zero units.
  if (objs != nullptr && !pageUnits(*objs, units)) {
    out.truncated = true;
    return;
  }
  if (blankAware)
    searchBlanks(units.data(), units.size(), key, n, matchCase, wholeWord, skipBlanks, out);
  else
    searchPlain(units.data(), units.size(), key, n, matchCase, wholeWord, out);
}

int32_t apiObjsAlignWord(const PageHandle* p, int32_t index, int32_t direction) {
  const PageTextObjs* objs = apiObjs(p);
  GrowArray<uint16_t> units;
  // With no units to align against, the caller's index comes back unchanged.
  if (objs == nullptr || !pageUnits(*objs, units)) return index;
  return alignWord(units.data(), units.size(), index, direction);
}

}  // namespace vex
