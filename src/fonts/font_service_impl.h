// The font subsystem's answers to the document layer: fonts for resources
// through the factory. An engine installs the one shared instance:
//
//   engine.services.install(fontServiceImpl());
//
// New embedded CID fonts keep the "not available" answer of the base until
// they are built.
#pragma once

#include "document/services/font_services.h"

namespace vex {

class FontServiceImpl : public FontServices {
 public:
  PdfFontBase* loadFont(PdfDocument* doc, const PdfObject* value) override;
};

// The instance engines install; it holds no state of its own.
FontServiceImpl* fontServiceImpl();

}  // namespace vex
