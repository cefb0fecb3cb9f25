// Line annotations: a straight line between two points with an ending at
// each end, an interior colour for the closed endings, optional leader
// lines and a caption showing Contents; the appearance is generated from
// them at load (when the file has none) and at every change.
#pragma once

#include <cstdint>

#include "annots/annot_drawn.h"
#include "annots/annot_line_geometry.h"

namespace vex {

class ContentText;

class AnnotLine : public AnnotDrawn {
 public:
  AnnotLine() : AnnotDrawn(ANNOT_LINE) {}
  ~AnnotLine() override { clearOwn(); }
  void load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) override;
  void clear() override;
  // Regenerates the appearance in this stroke colour (the Rect grows to a
  // drawing that leaves it), then writes C and CA; nothing at all without
  // an appearance or for an alpha below 3.
  void setColor(const uint32_t* color) override;
  // Moves and scales the points and the width into the new Rect (L and BS
  // written, appearance regenerated). Refused, with nothing changed, for a
  // current Rect of no width or height, without an appearance, or when the
  // scaled width would not be positive.
  bool setRect(const FixedRect& r) override;

  void setFillColor(uint32_t fill);
  // Codes 0-9; others are refused.
  void setStartStyle(LineEndingStyle style);
  void setEndStyle(LineEndingStyle style);
  // A negative width is refused; the Rect moves out by half the change.
  void setStrokeWidth(Fixed26 width);
  void setStrokeDash(const float* values, int32_t count);

  uint32_t fillColor = 0;
  BorderStyle border;
  Fixed26 leaderLength = 0;
  Fixed26 leaderExtension = 0;
  Fixed26 leaderOffset = 0;
  int32_t captionMode = LINE_CAPTION_NONE;
  FixedPoint start = {0, 0};
  FixedPoint end = {0, 0};
  LineEndingStyle startStyle = LINE_END_NONE;
  LineEndingStyle endStyle = LINE_END_NONE;

 private:
  void clearOwn();
  void generate(uint32_t color);
  void setStyle(LineEndingStyle* which, LineEndingStyle style);
  // The caption's content (box fill and text) appended to out, its box
  // added to drawn; nothing without an annotation font, a font or Contents.
  void appendCaption(const PathData& outline, FixedRect* drawn, ContentText* out);
};

}  // namespace vex
