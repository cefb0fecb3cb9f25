// The PDF font interface: the operations the document runs over its fonts
// come from PdfFontBase (document/services/font_services.h); this class adds
// the font's own reference and its vertical metrics. The font classes derive
// from it.
#pragma once

#include <cstdint>

#include "base/fixed26.h"
#include "document/services/font_services.h"

namespace vex {

class PdfFont : public PdfFontBase {
 public:
  void getObjectRef(int32_t* num, int32_t* generation) const override {
    *num = objNum;
    *generation = gen;
  }

  int32_t objNum = 0;
  int32_t gen = 0;
  Fixed26 ascent = 0;   // thousandths of text space
  Fixed26 descent = 0;
};

}  // namespace vex
