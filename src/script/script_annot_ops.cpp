// The Annot object's work on its annotation that involves no engine call:
// class setters under the document mutex, the page index, the point move.
#include "annots/annot_freetext.h"
#include "annots/pdf_annot.h"
#include "api/doc_handle.h"
#include "api/page_annot_props_api.h"
#include "base/number_text.h"
#include "document/file/mutex_hold.h"
#include "document/pages/pdf_page.h"
#include "script/script_annot_parts.h"
#include "script/script_annot_props.h"

namespace vex {

int32_t attachIconFromName(const char* name) {
  if (name == nullptr) return 0;
  if (compareNoCase(name, "Graph") == 0) return 1;
  if (compareNoCase(name, "Paperclip") == 0) return 2;
  if (compareNoCase(name, "Tag") == 0) return 3;
  return 0;
}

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
  if (annot->annotType() != ANNOT_FREE_TEXT) return;
  MutexHold hold(&doc->mutex);
  static_cast<AnnotFreeText*>(annot)->setCalloutLine(points, count);
}

bool setAnnotStroke(DocHandle* doc, PdfAnnot* annot, uint32_t word) {
  return (word >> 24) != 0 && apiSetAnnotStrokeColor(doc, annot, word);
}

bool setAnnotWidth(DocHandle* doc, PdfAnnot* annot, Fixed26 width) {
  return width > 0 && apiSetAnnotStrokeWidth(doc, annot, width);
}

uint32_t withOpacity(uint32_t word, double opacity) {
  if (opacity != opacity) return word;
  if (opacity < 0) opacity = 0;
  if (opacity > 1) opacity = 1;
  const auto alpha = static_cast<uint32_t>(opacity * 255);
  return (word & 0xFFFFFFu) | (alpha << 24);
}

int32_t annotPageIndex(const AnnotTarget& t) {
  const int32_t byRef = getPageIndexByRef(t.doc, t.annot->pageRefNum, t.annot->pageRefGen);
  if (byRef >= 0) return byRef;
  return getPageIndexByRef(t.doc, t.page->objNum, t.page->gen);
}

void movePointTo(const AnnotTarget& t, FixedPoint p) {
  FixedRect r;
  apiGetAnnotRect(t.doc, t.page, t.annot, &r);
  // Wrapping sums: a far point must not make the arithmetic undefined (the
  // rectangle operation refuses what it cannot store).
  const FixedRect moved{p.x, p.y, fixedWrapAdd(r.x1, fixedWrapSub(p.x, r.x0)), fixedWrapAdd(r.y1, fixedWrapSub(p.y, r.y0))};
  (void)apiSetAnnotRect(t.doc, t.page, t.annot, moved);
}

}  // namespace vex
