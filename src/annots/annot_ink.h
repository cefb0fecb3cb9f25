// Ink annotations: freehand strokes, each kept as the points InkList gives
// and as the smoothed curve drawn through them (annot_ink_geometry.h), with
// round-capped strokes generated as the appearance at load (when the file
// has none) and at every change, rescaled with the Rect.
#pragma once

#include <cstdint>

#include "annots/annot_drawn.h"
#include "base/path.h"

namespace vex {

class AnnotInk : public AnnotDrawn {
 public:
  AnnotInk() : AnnotDrawn(ANNOT_INK) {
    pathInit(strokes);
    pathInit(points);
  }
  ~AnnotInk() override { clearOwn(); }
  void load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) override;
  void clear() override;
  // Regenerates the appearance and writes C and CA; nothing at all without
  // an appearance.
  void setColor(const uint32_t* color) override;
  // Maps the strokes and the width into the new Rect (BS and InkList
  // written). Refused, with nothing changed, for a current Rect of no width
  // or height, without an appearance, or when the scaled width would not be
  // positive.
  bool setRect(const FixedRect& r) override;

  // The strokes of a drawn path in the annotation's space: the points it was
  // drawn through are kept and written as InkList, the curve rebuilt from
  // them; the appearance is regenerated.
  void setInkPath(const PathData& path);
  // Widths of 0 or less are refused; the Rect moves out by half the change.
  void setStrokeWidth(Fixed26 width);
  void setStrokeDash(const float* values, int32_t count);

  PathData strokes;  // the drawn curves
  BorderStyle border;
  PathData points;   // the points of every stroke (a move, then lines)

 private:
  void clearOwn();
  // The points replace the kept ones, the strokes are rebuilt from them, the
  // appearance regenerated and InkList written.
  void setInkPoints(const PathData& newPoints);
};

}  // namespace vex
