// Text-markup annotations (Highlight, Underline, Squiggly, StrikeOut): the
// quadrilaterals of QuadPoints and a normal appearance generated from them
// whenever the colour is set (and at load when the annotation has none).
// Each quadrilateral has p1 p2 as the upper and p3 p4 as the lower edge of
// the marked text; the content is drawn in page coordinates over the Rect.
#pragma once

#include <cstdint>

#include "annots/pdf_annot.h"
#include "base/geometry.h"
#include "base/mem_block.h"
#include "base/path.h"

namespace vex {

class ContentText;

// The four classes share the points, their loading and the frame of the
// appearance; each draws its own path per quadrilateral.
class AnnotTextMarkup : public PdfAnnot {
 public:
  ~AnnotTextMarkup() override { clearOwn(); }
  // The base entries, then QuadPoints (only whole groups of eight numbers);
  // without an appearance, an empty form gets the generated one.
  void load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) override;
  void clear() override;
  // Nothing without an appearance. Else a new graphics state (ca, CA from the
  // alpha, for every alpha; Highlight adds BM Multiply) under the next free
  // gsNN name, the content of all quadrilaterals (left as it was when there
  // are none), then C and CA.
  void setColor(const uint32_t* color) override;

  int32_t quadCount() const { return pointCount / 4; }
  // Point k (0-3) of quadrilateral q.
  const FixedPoint& quadPoint(int32_t q, int32_t k) const { return quadPoints.get()[4 * q + k]; }

  MemBlock<FixedPoint> quadPoints;  // null when there are none
  int32_t pointCount = 0;           // a multiple of four

 protected:
  explicit AnnotTextMarkup(int32_t typeCode) : PdfAnnot(typeCode) {}
  // The content block (q ... Q) of quadrilateral q, appended to out, built
  // with the work path.
  virtual void appendQuad(ContentText* out, PathData& work, int32_t q, uint32_t color, const char* gsName) const = 0;
  // Highlight's graphics state also names the blend mode.
  virtual bool multiplies() const { return false; }

 private:
  void clearOwn();
  void readQuadPoints(const PdfDict* dict);
};

class AnnotHighlight : public AnnotTextMarkup {
 public:
  AnnotHighlight() : AnnotTextMarkup(ANNOT_HIGHLIGHT) {}

 protected:
  // A band with rounded ends over the box of the four points, filled.
  void appendQuad(ContentText* out, PathData& work, int32_t q, uint32_t color, const char* gsName) const override;
  bool multiplies() const override { return true; }
};

class AnnotUnderline : public AnnotTextMarkup {
 public:
  AnnotUnderline() : AnnotTextMarkup(ANNOT_UNDERLINE) {}

 protected:
  // The lower edge, width 1.5.
  void appendQuad(ContentText* out, PathData& work, int32_t q, uint32_t color, const char* gsName) const override;
};

class AnnotStrikeOut : public AnnotTextMarkup {
 public:
  AnnotStrikeOut() : AnnotTextMarkup(ANNOT_STRIKEOUT) {}

 protected:
  // From the middle of the left side to the middle of the right, width 1.5.
  void appendQuad(ContentText* out, PathData& work, int32_t q, uint32_t color, const char* gsName) const override;
};

class AnnotSquiggly : public AnnotTextMarkup {
 public:
  AnnotSquiggly() : AnnotTextMarkup(ANNOT_SQUIGGLY) {}

 protected:
  // A zigzag along a horizontal or vertical lower edge (amplitude and width
  // from the quadrilateral's height), a straight line along any other.
  void appendQuad(ContentText* out, PathData& work, int32_t q, uint32_t color, const char* gsName) const override;
};

// The wave of Squiggly along a horizontal (vertical false) or vertical lower
// edge from p3 to p4 with the height h of the quadrilateral, appended to
// path: the line width is written to width. The step along the edge is at
// least SQUIGGLY_MIN_STEP and widened so that no edge gets more than
// SQUIGGLY_MAX_SEGMENTS segments.
constexpr Fixed26 SQUIGGLY_MIN_STEP = FIXED26_ONE / 16;
constexpr int64_t SQUIGGLY_MAX_SEGMENTS = 4096;
void appendSquigglyWave(PathData& path, const FixedPoint& p3, const FixedPoint& p4, Fixed26 h, bool vertical,
                        Fixed26* width);

}  // namespace vex
