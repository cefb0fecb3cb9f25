// Square and Circle annotations: a rectangle or an ellipse drawn in the
// shape box (the Rect inset by the RD margins), with a border, an optional
// interior colour and an appearance generated at load (when the file has
// none) and at every change.
#pragma once

#include <cstdint>

#include "annots/annot_drawn.h"

namespace vex {

class AnnotSquare : public AnnotDrawn {
 public:
  AnnotSquare() : AnnotSquare(ANNOT_SQUARE) {}
  ~AnnotSquare() override { clearOwn(); }
  void load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) override;
  void clear() override;
  // The shape box: what the API and page editing see and set.
  void getRect(FixedRect* out) const override;
  // The appearance is drawn on the Rect (its BBox is the Rect).
  void getDrawRect(FixedRect* out) const override { *out = rect; }
  // The shape box: the Rect becomes it grown by the margins; refused for a
  // grown box that is empty or inverted, and as the base setRect refuses.
  // The appearance is not regenerated (it is mapped onto the new Rect).
  bool setRect(const FixedRect& box) override;
  // Regenerates the appearance in this stroke colour, then writes C and CA;
  // nothing at all without an appearance or for an alpha below 3.
  void setColor(const uint32_t* color) override;

  // The interior colour (alpha 0: no fill).
  void setFillColor(uint32_t fill);
  // A negative width is refused; the Rect grows or shrinks by half the
  // change on every side, the margins stay.
  void setStrokeWidth(Fixed26 width);
  // Dashed with values, solid without.
  void setStrokeDash(const float* values, int32_t count);

  FixedRect margins = {0, 0, 0, 0};  // left, bottom, right, top
  uint32_t fillColor = 0;
  BorderStyle border;

 protected:
  explicit AnnotSquare(int32_t typeCode) : AnnotDrawn(typeCode) {}

 private:
  void clearOwn();
  void generate(uint32_t color);
};

class AnnotCircle : public AnnotSquare {
 public:
  AnnotCircle() : AnnotSquare(ANNOT_CIRCLE) {}
};

}  // namespace vex
