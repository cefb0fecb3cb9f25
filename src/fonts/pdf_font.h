// The PDF font interface as the document core sees it: the font's own
// reference, its vertical metrics, and the two operations the document runs
// over the fonts it caches or made for new text. The font classes derive
// from it.
#pragma once

#include <cstdint>

#include "base/fixed26.h"

namespace vex {

class PdfFont {
 public:
  PdfFont() = default;
  PdfFont(const PdfFont&) = delete;
  PdfFont& operator=(const PdfFont&) = delete;
  virtual ~PdfFont() = default;

  // A newly embedded font writes its dictionaries and font program as new
  // objects, once; other fonts do nothing.
  virtual void flushEmbedding() {}
  // 0, or a conformance code.
  virtual int32_t checkConformance() { return 0; }

  int32_t objNum = 0;
  int32_t gen = 0;
  Fixed26 ascent = 0;   // thousandths of text space
  Fixed26 descent = 0;
};

}  // namespace vex
