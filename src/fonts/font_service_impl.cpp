#include "fonts/font_service_impl.h"

#include "fonts/pdf_font.h"

namespace vex {

PdfFontBase* FontServiceImpl::loadFont(PdfDocument* doc, const PdfObject* value) { return vex::loadFont(doc, value); }

FontServiceImpl* fontServiceImpl() {
  static FontServiceImpl instance;
  return &instance;
}

}  // namespace vex
