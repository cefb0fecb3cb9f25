/*
 * Looks up annotations in a page's list by position, by name, or by the object numbers that tie a
 * popup to its owner. The searches return the list's own entries and skip null slots. A point is
 * tested in page coordinates through getAnnotRect, in two passes that let shapes be found only
 * when nothing else matches; the two popup lookups share byNumber.
 */
#include "editing/annot_geometry_edit_find.h"

#include "annots/pdf_annot.h"
#include "base/mem_block.h"
#include "base/pdf_text.h"
#include "base/utf.h"
#include "document/pages/pdf_page.h"
#include "editing/annot_geometry_edit.h"

namespace vex {

namespace {

constexpr int32_t kGone = ANNOT_FLAG_INVISIBLE | ANNOT_FLAG_HIDDEN | ANNOT_FLAG_NO_VIEW;

PdfAnnot* entry(const PdfPage* page, int32_t i) { return static_cast<PdfAnnot*>(page->annots[i]); }

bool isShape(int32_t type) {
  return (type >= ANNOT_LINE && type <= ANNOT_POLYLINE) || type == ANNOT_INK || type == ANNOT_POPUP;
}

// Found in the first pass: visible and not a shape, or a Link that is only
// Invisible.
bool firstPass(const PdfAnnot* a) {
  if (a->type == ANNOT_LINK) return (a->flags & (ANNOT_FLAG_HIDDEN | ANNOT_FLAG_NO_VIEW)) == 0;
  return (a->flags & kGone) == 0 && !isShape(a->type);
}

// Shapes get their turn here. Popups are kept out of both passes, so a point never finds one.
bool secondPass(const PdfAnnot* a) { return (a->flags & kGone) == 0 && a->type != ANNOT_POPUP; }

bool strictlyInside(const PdfPage* page, const PdfAnnot* a, Fixed26 x, Fixed26 y) {
  FixedRect r;
  getAnnotRect(page, a, &r);
  // Edges do not count, so a rectangle of zero width or height is never hit.
  return r.x0 < x && x < r.x1 && r.y0 < y && y < r.y1;
}

PdfAnnot* byNumber(const PdfPage* page, int32_t objNum) {
  // Without this test, a missing link held as 0 would match an annotation whose own number is 0.
  if (objNum <= 0) return nullptr;
  for (int32_t i = 0; i < page->annotCount; ++i) {
    PdfAnnot* a = entry(page, i);
    if (a != nullptr && a->refNum == objNum) return a;
  }
  return nullptr;
}

}  // namespace

PdfAnnot* getAnnotFromPoint(const PdfPage* page, Fixed26 x, Fixed26 y) {
  if (page == nullptr) return nullptr;
  for (bool (*candidate)(const PdfAnnot*) : {firstPass, secondPass}) {
    // Later entries win within a pass, but the first pass goes before the second: with a visible
    // note at index 2 and an Ink annotation at index 5 over the same point, the note is returned.
    for (int32_t i = page->annotCount - 1; i >= 0; --i) {
      PdfAnnot* a = entry(page, i);
      if (a != nullptr && candidate(a) && strictlyInside(page, a, x, y)) return a;
    }
  }
  return nullptr;
}

PdfAnnot* getAnnotByName(const PdfPage* page, const uint16_t* name) {
  if (page == nullptr || name == nullptr) return nullptr;
  for (int32_t i = 0; i < page->annotCount; ++i) {
    PdfAnnot* a = entry(page, i);
    // INT32_MAX is left out because the capacity below adds 1 to the length.
    if (a == nullptr || a->name.length <= 0 || a->name.length == INT32_MAX) continue;
    // Every byte gives at most one unit, plus the terminator.
    const int32_t capacity = a->name.length + 1;
    MemBlock<uint16_t> text;
    // Running out of memory ends the search with the same null as finding no match.
    if (!text.allocateZeroed(static_cast<size_t>(capacity))) return nullptr;
    pdfTextToUtf16(&a->name, text.get(), capacity);
    if (utf16Compare(text.get(), name) == 0) return a;
  }
  return nullptr;
}

PdfAnnot* resolvePopupOwner(const PdfPage* page, PdfAnnot* annot) {
  if (page == nullptr || annot == nullptr || annot->type != ANNOT_POPUP) return annot;
  PdfAnnot* owner = byNumber(page, annot->popupParentObjNum());
  // A popup whose parent is not in the list stands for itself.
  return owner != nullptr ? owner : annot;
}

PdfAnnot* getAnnotPopup(const PdfPage* page, PdfAnnot* annot) {
  if (page == nullptr || annot == nullptr) return nullptr;
  if (annot->type == ANNOT_POPUP) return annot;
  return byNumber(page, annot->popupRefNum);
}

}  // namespace vex
