// The font subsystem's answers to the document layer: fonts for resources
// through the factory. An engine installs the one shared instance:
//
//   engine.services.install(fontServiceImpl());
// It also makes the new embedded CID fonts for text the engine writes.
#pragma once

#include "document/services/font_services.h"

namespace vex {

class FontServiceImpl : public FontServices {
 public:
  PdfFontBase* loadFont(PdfDocument* doc, const PdfObject* value) override;
  PdfFontBase* newFontCID(PdfDocument* doc, const char* name, int32_t style) override;
  PdfFontBase* newFontCIDVertical(PdfDocument* doc, const char* name, int32_t style) override;
};

// The instance engines install; it holds no state of its own.
FontServiceImpl* fontServiceImpl();

}  // namespace vex
