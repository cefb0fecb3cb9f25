// The Annot object's work on its annotation that involves no engine call:
// class setters under the document mutex, the page index, the point move.
#include "annots/annot_freetext.h"
#include "annots/pdf_annot.h"
#include "api/doc_handle.h"
#include "api/page_annot_props_api.h"
#include "document/file/mutex_hold.h"
#include "document/pages/pdf_page.h"
#include "script/script_annot_parts.h"
#include "script/script_annot_props.h"

namespace vex {

namespace {

// Only a to z are folded, so other bytes must match exactly. Two zero bytes end the loop with
// true; a shorter name differs at its zero byte, as "Tag" against "Tags" does, so neither string
// is read past its end.
bool sameNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
    if (x == 0) return true;
  }
}

}  // namespace

int32_t attachIconFromName(const char* name) {
  if (name == nullptr) return 0;
  if (sameNoCase(name, "Graph")) return 1;
  if (sameNoCase(name, "Paperclip")) return 2;
  if (sameNoCase(name, "Tag")) return 3;
  return 0;
}

// The text is converted before the lock is taken, so the mutex covers the setter alone. The local
// copy is released on both outcomes of the setter.
bool setAnnotText(DocHandle* doc, PdfAnnot* annot, AnnotTextKey key, const uint16_t* units) {
  ByteString text;
  if (!pdfTextOfUnits(units, &text)) return false;
  bool done = false;
  {
    MutexHold hold(&doc->mutex);
    switch (key) {
      case AnnotTextKey::title: done = annot->setTitle(&text); break;
      case AnnotTextKey::contents: done = annot->setContents(&text); break;
      case AnnotTextKey::subject: done = annot->setSubject(&text); break;
    }
  }
  clearByteString(&text);
  return done;
}

void setFreeTextCallout(DocHandle* doc, PdfAnnot* annot, const FixedPoint* points, int32_t count) {
  // The type test must precede the cast below, which checks nothing itself.
  if (annot->annotType() != ANNOT_FREE_TEXT) return;
  MutexHold hold(&doc->mutex);
  static_cast<AnnotFreeText*>(annot)->setCalloutLine(points, count);
}

uint32_t withOpacity(uint32_t word, double opacity) {
  // NaN passes both clamps below, and converting it to an integer would be undefined.
  if (opacity != opacity) return word;
  if (opacity < 0) opacity = 0;
  if (opacity > 1) opacity = 1;
  const auto alpha = static_cast<uint32_t>(opacity * 255);
  // The old alpha is replaced, not scaled: 0x80112233 with opacity 1 gives 0xFF112233.
  return (word & 0xFFFFFFu) | (alpha << 24);
}

int32_t annotPageIndex(const AnnotTarget& t) {
  const int32_t byRef = getPageIndexByRef(t.doc, t.annot->pageRefNum, t.annot->pageRefGen);
  if (byRef >= 0) return byRef;
  return getPageIndexByRef(t.doc, t.page->objNum, t.page->gen);
}

// The upper corner travels by the same distance as the lower one: (10, 20, 30, 50) moved to (100,
// 200) becomes (100, 200, 120, 230).
void movePointTo(const AnnotTarget& t, FixedPoint p) {
  FixedRect r;
  apiGetAnnotRect(t.doc, t.page, t.annot, &r);
  // Wrapping sums: a far point must not make the arithmetic undefined (the
  // rectangle operation refuses what it cannot store).
  const FixedRect moved{p.x, p.y, fixedWrapAdd(r.x1, fixedWrapSub(p.x, r.x0)), fixedWrapAdd(r.y1, fixedWrapSub(p.y, r.y0))};
  (void)apiSetAnnotRect(t.doc, t.page, t.annot, moved);
}

}  // namespace vex
