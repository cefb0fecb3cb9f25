/*
 * Forwards the font service's virtual calls to the free functions of the same names; the vex::
 * qualification keeps each call from resolving to the member itself and recursing without end.
 */
#include "fonts/font_service_impl.h"

#include "fonts/pdf/new_cid_font.h"
#include "fonts/pdf_font.h"

namespace vex {

PdfFontBase* FontServiceImpl::loadFont(PdfDocument* doc, const PdfObject* value) { return vex::loadFont(doc, value); }

PdfFontBase* FontServiceImpl::newFontCID(PdfDocument* doc, const char* name, int32_t style) {
  return vex::newFontCID(doc, name, style);
}

PdfFontBase* FontServiceImpl::newFontCIDVertical(PdfDocument* doc, const char* name, int32_t style) {
  return vex::newFontCIDVertical(doc, name, style);
}

FontServiceImpl* fontServiceImpl() {
  static FontServiceImpl instance;
  return &instance;
}

}  // namespace vex
