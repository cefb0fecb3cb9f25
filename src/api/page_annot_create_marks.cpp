/*
 * Creates ink, note, popup and text-markup annotations under the document mutex, and works out the
 * rectangles that a run of extracted characters covers. markupRectsOfChars takes no lock; it
 * merges character boxes into line stretches, in the rectangle form that apiAddAnnotMarkup
 * accepts. That call turns each rectangle into four corner points for the creator.
 */
#include "api/page_annot_create_marks.h"

#include "annots/pdf_annot.h"
#include "api/annot_numbers.h"
#include "api/doc_handle.h"
#include "base/mem_block.h"
#include "document/file/mutex_hold.h"
#include "document/pages/pdf_page.h"
#include "editing/annot_create_ink.h"
#include "editing/annot_create_markup.h"
#include "editing/annot_create_note.h"
#include "text/extract/page_text_objs.h"

namespace vex {

namespace {

bool isSpaceUnit(uint32_t u) { return u == 0x20 || u == 0xA0 || u == 0x3000; }

// The size is converted from the difference in hundredths and then added to the corner, so
// characters of equal width come out equally wide wherever they stand, free of separate rounding
// at each edge.
FixedRect charBox(const CharRecord& c) {
  const Fixed26 x0 = fromHundredths(c.x0), y0 = fromHundredths(c.y0);
  return {x0, y0, fixedWrapAdd(x0, fromHundredths(c.x1 - c.x0)), fixedWrapAdd(y0, fromHundredths(c.y1 - c.y0))};
}

// Four fifths of v, in 64 bits.
Fixed26 fourFifths(Fixed26 v) { return v / 5 * 4 + (v % 5) * 4 / 5; }

}  // namespace

bool apiAddAnnotInk(DocHandle* doc, PdfPage* page, const PathData* path, uint32_t color, Fixed26 width) {
  if (doc == nullptr || page == nullptr || path == nullptr || !apiAnnotPathOk(*path) || !apiAnnotFixedOk(width))
    return false;
  MutexHold hold(&doc->mutex);
  return addAnnotInk(page, *path, color, width);
}

bool apiAddAnnotText(DocHandle* doc, PdfPage* page, const FixedPoint& point) {
  if (doc == nullptr || page == nullptr || !apiAnnotPointOk(point)) return false;
  MutexHold hold(&doc->mutex);
  return addAnnotText(page, point);
}

// Lists the refused kinds, so a type code not named here is allowed.
bool popupParentKindAllowed(int32_t typeCode) {
  switch (typeCode) {
    case ANNOT_LINK:
    case ANNOT_FREE_TEXT:
    case ANNOT_POPUP:
    case ANNOT_SOUND:
    case ANNOT_MOVIE:
    case ANNOT_WIDGET:
    case ANNOT_SCREEN:
    case ANNOT_PRINTER_MARK:
    case ANNOT_TRAP_NET:
    case ANNOT_WATERMARK:
    case ANNOT_3D:
      return false;
    default:
      return true;
  }
}

bool apiAddAnnotPopup(DocHandle* doc, PdfPage* page, PdfAnnotBase* parent, const FixedRect& rect, bool open) {
  if (doc == nullptr || page == nullptr || parent == nullptr || !apiAnnotRectOk(rect)) return false;
  MutexHold hold(&doc->mutex);
  // The list is read under the mutex: the parent may have left it.
  if (page->annots.lastIndexOf(parent) < 0 || !popupParentKindAllowed(parent->annotType())) return false;
  return addAnnotPopup(page, parent, rect, open);
}

bool apiAddAnnotMarkup(DocHandle* doc, PdfPage* page, const FixedRect* rects, int64_t count, uint32_t color,
                       int32_t type) {
  if (doc == nullptr || page == nullptr || rects == nullptr || count <= 0) return false;
  // Four points a rectangle, sized in 64 bits and kept within 2 GiB.
  if (count > (int64_t{1} << 31) / static_cast<int64_t>(4 * sizeof(FixedPoint))) return false;
  MemBlock<FixedPoint> points;
  if (!points.allocate(static_cast<size_t>(count) * 4)) return false;
  for (int64_t i = 0; i < count; ++i) {
    const FixedRect& r = rects[i];
    // One rectangle past the limit refuses the whole call, before the lock and before anything is
    // created.
    if (!apiAnnotRectOk(r)) return false;
    FixedPoint* q = points.get() + 4 * i;
    // The rectangle (10, 20)-(50, 30) gives (10, 30), (50, 30), (10, 20), (50, 20): a Z order, not
    // a walk around the outline.
    q[0] = {r.x0, r.y1};
    q[1] = {r.x1, r.y1};
    q[2] = {r.x0, r.y0};
    q[3] = {r.x1, r.y0};
  }
  MutexHold hold(&doc->mutex);
  return addAnnotMarkup(page, points.get(), count * 4, color, type);
}

bool markupRectsOfChars(const PageTextObjs* chars, int32_t index1, int32_t index2, GrowArray<FixedRect>* out) {
  if (chars == nullptr || out == nullptr || index1 < 0 || index2 < 0) return false;
  const int32_t n = chars->recordCount();
  if (n <= 0) return false;
  int32_t first = index1 < index2 ? index1 : index2;
  int32_t last = index1 < index2 ? index2 : index1;
  // With 10 characters, the indexes 12 and 7 give 7..9, while 15 and 20 both fall back to 9 and
  // mark the last character alone.
  if (first > n - 1) first = n - 1;
  if (last > n - 1) last = n - 1;
  bool have = false;
  FixedRect r = {0, 0, 0, 0};
  for (int32_t i = first; i <= last; ++i) {
    const CharRecord& c = *chars->record(i);
    if (isSpaceUnit(c.unicode)) continue;  // a space ending the range ends the walk as well
    const FixedRect b = charBox(c);
    if (!have) {
      r = b;
      have = true;
      continue;
    }
    const Fixed26 top = r.y1 < b.y1 ? r.y1 : b.y1, bottom = r.y0 > b.y0 ? r.y0 : b.y0;
    const Fixed26 overlap = fixedWrapSub(top, bottom);
    const Fixed26 rh = fixedWrapSub(r.y1, r.y0), ch = fixedWrapSub(b.y1, b.y0);
    const bool sameLine = overlap > fourFifths(ch) || overlap > fourFifths(rh);
    // The gap allowed is three times the current height, enough to bridge skipped spaces: with
    // height 10 and right edge 100, a character starting at 125 joins and one at 140 starts a new
    // rectangle.
    const Fixed26 reach = rh * 3;
    const bool near = b.x0 < fixedWrapAdd(r.x1, reach) && b.x1 > fixedWrapSub(r.x0, reach);
    if (sameLine && near) {
      rectInclude(r, b.x0, b.y0);
      rectInclude(r, b.x1, b.y1);
    } else {
      if (!out->append(r)) return false;
      r = b;
    }
  }
  // A range of spaces alone marks nothing.
  if (!have || !out->append(r)) {
    out->clear();
    return false;
  }
  return true;
}

}  // namespace vex
