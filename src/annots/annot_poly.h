// Polygon and PolyLine annotations: a list of vertices drawn as a closed,
// optionally filled outline (Polygon) or an open line with an ending at
// each end (PolyLine); the appearance is generated at load (when the file
// has none) and at every change, and the vertices rescale with the Rect.
#pragma once

#include <cstdint>

#include "annots/annot_drawn.h"
#include "annots/line_endings.h"
#include "base/path.h"

namespace vex {

class AnnotPolygon : public AnnotDrawn {
 public:
  AnnotPolygon() : AnnotPolygon(ANNOT_POLYGON) {}
  ~AnnotPolygon() override { clearOwn(); }
  void load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) override;
  void clear() override;
  // Regenerates the appearance (the Rect grows to a drawing that leaves it)
  // and writes C and CA; nothing at all without an appearance.
  void setColor(const uint32_t* color) override;
  // Maps the vertices and the width into the new Rect (BS and Vertices
  // written). Refused, with nothing changed, for a current Rect of no width
  // or height, without an appearance, or when the scaled width would not be
  // positive.
  bool setRect(const FixedRect& r) override;

  // The vertices become the path with its curves flattened (two lines each);
  // the appearance is regenerated and Vertices written.
  void setVertices(const PathData& path);
  void setFillColor(uint32_t fill);
  // A negative width is refused; the Rect moves out by half the change.
  void setStrokeWidth(Fixed26 width);
  void setStrokeDash(const float* values, int32_t count);

  uint32_t fillColor = 0;
  PathData vertices;
  BorderStyle border;

 protected:
  explicit AnnotPolygon(int32_t typeCode) : AnnotDrawn(typeCode) { pathInit(vertices); }
  bool isPolyLine() const { return type == ANNOT_POLYLINE; }

  LineEndingStyle startStyle_ = LINE_END_NONE;  // PolyLine only
  LineEndingStyle endStyle_ = LINE_END_NONE;

  void setStyle(LineEndingStyle* which, LineEndingStyle style);

 private:
  void clearOwn();
  void generate(uint32_t color);
};

class AnnotPolyLine : public AnnotPolygon {
 public:
  AnnotPolyLine() : AnnotPolygon(ANNOT_POLYLINE) {}
  LineEndingStyle startStyle() const { return startStyle_; }
  LineEndingStyle endStyle() const { return endStyle_; }
  // Codes 0-9; others are refused.
  void setStartStyle(LineEndingStyle style) { setStyle(&startStyle_, style); }
  void setEndStyle(LineEndingStyle style) { setStyle(&endStyle_, style); }
};

}  // namespace vex
