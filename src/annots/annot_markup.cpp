/*
 * Turns the quadrilaterals of a text-markup annotation into the content of its normal appearance.
 * Loading fills quadPoints and then, if an empty appearance had to be created, calls setColor,
 * which does all the drawing. setColor registers a graphics state, lets the class's appendQuad add
 * one block per quadrilateral to a shared ContentText, and stores the text only if it is complete.
 * The base class records the colour last. The points must therefore be read before the first
 * setColor, and the appearance must exist by then.
 */
#include "annots/annot_markup.h"

#include <algorithm>
#include <cstdint>

#include "annots/appearance_content.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/value_readers.h"

namespace vex {

namespace {

constexpr Fixed26 kMarkupLineWidth = FIXED26_ONE + FIXED26_ONE / 2;  // 1.5
constexpr Fixed26 kSqrt2Step = 94891936;                            // 1.414
constexpr Fixed26 kVerticalStep = 3 * FIXED26_ONE;

// The path's block stays with the work path; only its nodes go.
void emptyPath(PathData& path) {
  path.count = 0;
  rectSetEmpty(path.bbox);
}

// |a - b|, saturated.
Fixed26 distance(Fixed26 a, Fixed26 b) {
  const __int128 d = static_cast<__int128>(a) - b;
  const __int128 m = d < 0 ? -d : d;
  return m > INT64_MAX ? INT64_MAX : static_cast<Fixed26>(m);
}

void appendBlock(ContentText* out, MemBlock<char> block) {
  // A null block means that the builder failed. The failure is kept in out, so setColor sees it
  // once at the end through ok() instead of checking each quadrilateral.
  if (block.get() == nullptr) {
    out->fail();
    return;
  }
  out->append(block.get());
}

void appendStroke(ContentText* out, const PathData& path, Fixed26 width, uint32_t color, const char* gsName) {
  appendBlock(out, buildStrokeContent(path, &width, &color, gsName, 1, 1));
}

// (a + b) / 2 truncated toward zero, without overflow.
Fixed26 midpoint(Fixed26 a, Fixed26 b) {
  return static_cast<Fixed26>((static_cast<__int128>(a) + b) / 2);
}

}  // namespace

void appendSquigglyWave(PathData& path, const FixedPoint& p3, const FixedPoint& p4, Fixed26 h, bool vertical,
                        Fixed26* width) {
  // Amplitude and line width scale with the height: for h = 16 the wave swings 2 to each side of
  // the edge, the line is 1 wide and a horizontal step is 2 * 1.414 = 2.828.
  const Fixed26 a = fixedShiftRight(h, 3);
  *width = fixedShiftRight(h, 4);
  const Fixed26 base = vertical ? p3.x : p3.y;
  const Fixed26 from = vertical ? std::min(p3.y, p4.y) : std::min(p3.x, p4.x);
  const Fixed26 to = vertical ? std::max(p3.y, p4.y) : std::max(p3.x, p4.x);
  Fixed26 step = vertical ? kVerticalStep : fixedMul(a, kSqrt2Step);
  // A tiny amplitude would give a step of nothing: the wave would never end
  // or end after millions of segments.
  step = std::max(step, SQUIGGLY_MIN_STEP);
  // Since to is not below from, the unsigned difference is the true distance even where the signed
  // one would overflow.
  const uint64_t span = static_cast<uint64_t>(to) - static_cast<uint64_t>(from);
  const uint64_t cap = static_cast<uint64_t>(SQUIGGLY_MAX_SEGMENTS);
  // A quotient below the cap gives at most 4096 segments, counting the partial last one. Otherwise
  // the step is recomputed, and the + 1 makes 4096 steps reach past the end: a span of 256 at the
  // least step of 1/16 divides to exactly 4096, so the step grows by one unit.
  if (span / static_cast<uint64_t>(step) >= cap) step = static_cast<Fixed26>(span / cap + 1);
  const Fixed26 high = fixedWrapAdd(base, a), low = fixedWrapSub(base, a);
  auto point = [&](Fixed26 along, Fixed26 across, bool first) {
    if (first) {
      vertical ? pathMoveTo(path, across, along) : pathMoveTo(path, along, across);
    } else {
      vertical ? pathLineTo(path, across, along) : pathLineTo(path, along, across);
    }
  };
  point(from, high, true);
  // Counted in 128 bits: the last point may pass the end by under a step.
  __int128 at = from;
  bool down = true;
  // An edge of no length gets only the opening move and no segment.
  while (at < to) {
    at += step;
    point(static_cast<Fixed26>(at), down ? low : high, false);
    down = !down;
  }
}

void AnnotTextMarkup::load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) {
  PdfAnnot::load(document, acroForm, dict);
  if (dict == nullptr) return;
  readQuadPoints(dict);
  // An appearance that came with the file is kept as it is. setColor does nothing without an
  // appearance, so the empty one has to be created first.
  if (appearance == nullptr && createEmptyAppearance()) {
    const uint32_t c = colorWord;
    setColor(&c);
  }
}

void AnnotTextMarkup::readQuadPoints(const PdfDict* dict) {
  clearOwn();
  PdfValue qp;
  resolveInto(doc, qp.get(), dictFind(dict, "QuadPoints"));
  if (qp->kind != KIND_ARRAY || qp->array == nullptr || qp->array->items == nullptr) return;
  // The division drops an incomplete last group: 19 numbers give 2 quadrilaterals, and the last 3
  // numbers are ignored.
  const int64_t quads = qp->array->count / 8;
  if (quads <= 0 || !quadPoints.allocate(static_cast<size_t>(quads * 4))) return;
  const PdfObject* items = qp->array->items;
  for (int64_t i = 0; i < quads * 4; ++i) {
    quadPoints.get()[i].x = numberItem(doc, &items[2 * i]);
    quadPoints.get()[i].y = numberItem(doc, &items[2 * i + 1]);
  }
  // Set only after the points are filled in, so every early return above leaves quadCount() at 0
  // and a null quadPoints is not read.
  pointCount = static_cast<int32_t>(quads * 4);
}

void AnnotTextMarkup::clearOwn() {
  quadPoints.reset();
  pointCount = 0;
}

void AnnotTextMarkup::clear() {
  clearOwn();
  PdfAnnot::clear();
}

void AnnotTextMarkup::setColor(const uint32_t* color) {
  if (color == nullptr || appearance == nullptr) return;
  const uint32_t c = *color;
  PdfValue extra;
  PdfDict* extraDict = nullptr;
  if (multiplies()) {
    extraDict = setDictValue(extra.get());
    if (extraDict == nullptr || !dictSetName(extraDict, "BM", "Multiply")) return;
  }
  char gsName[8];
  // The alpha is the top byte of the colour word. A failure here returns before the content or the
  // recorded colour changes.
  if (!addAppearanceGState(c >> 24, extraDict, gsName, true)) return;
  PathData work;
  pathInit(work);
  ContentText content;
  for (int32_t q = 0; q < quadCount(); ++q) {
    emptyPath(work);
    appendQuad(&content, work, q, c, gsName);
  }
  pathReset(work);
  // A content that could not be made whole leaves the old one in place.
  if (content.ok() && content.length() > 0) (void)setAppearanceContent(rect, content.text(), content.length());
  PdfAnnot::setColor(&c);
}

void AnnotHighlight::appendQuad(ContentText* out, PathData& work, int32_t q, uint32_t color, const char* gsName) const {
  // Taking the extremes of all four points makes the band independent of their order, and upright
  // even for slanted text.
  Fixed26 l = quadPoint(q, 0).x, r = l, b = quadPoint(q, 0).y, t = b;
  for (int32_t k = 1; k < 4; ++k) {
    l = std::min(l, quadPoint(q, k).x);
    r = std::max(r, quadPoint(q, k).x);
    b = std::min(b, quadPoint(q, k).y);
    t = std::max(t, quadPoint(q, k).y);
  }
  // A quarter of the height is how far the control points lie outside the box. The curve itself
  // reaches three quarters of that: a band 16 high has control points 4 out and bulges by 3.
  const Fixed26 round = static_cast<Fixed26>((static_cast<__int128>(t) - b) / 4);
  const Fixed26 rightOut = fixedWrapAdd(r, round), leftOut = fixedWrapSub(l, round);
  pathMoveTo(work, l, b);
  pathLineTo(work, r, b);
  pathCurveTo(work, rightOut, b, rightOut, t, r, t);
  pathLineTo(work, l, t);
  pathCurveTo(work, leftOut, t, leftOut, b, l, b);
  pathClose(work);
  appendBlock(out, buildFillContent(work, true, &color, gsName));
}

void AnnotUnderline::appendQuad(ContentText* out, PathData& work, int32_t q, uint32_t color, const char* gsName) const {
  pathMoveTo(work, quadPoint(q, 2).x, quadPoint(q, 2).y);
  pathLineTo(work, quadPoint(q, 3).x, quadPoint(q, 3).y);
  appendStroke(out, work, kMarkupLineWidth, color, gsName);
}

void AnnotStrikeOut::appendQuad(ContentText* out, PathData& work, int32_t q, uint32_t color, const char* gsName) const {
  const FixedPoint &p1 = quadPoint(q, 0), &p2 = quadPoint(q, 1), &p3 = quadPoint(q, 2), &p4 = quadPoint(q, 3);
  // Only the y values are averaged; x comes from the upper points. With p1.y = 112 and p4.y = 100
  // the line starts at 106.
  pathMoveTo(work, p1.x, midpoint(p1.y, p4.y));
  pathLineTo(work, p2.x, midpoint(p2.y, p3.y));
  appendStroke(out, work, kMarkupLineWidth, color, gsName);
}

void AnnotSquiggly::appendQuad(ContentText* out, PathData& work, int32_t q, uint32_t color, const char* gsName) const {
  const FixedPoint &p1 = quadPoint(q, 0), &p3 = quadPoint(q, 2), &p4 = quadPoint(q, 3);
  Fixed26 width = kMarkupLineWidth;
  // The wave needs an edge parallel to an axis, and the height is measured across it: in y for a
  // horizontal edge, in x for a vertical one. Any other edge keeps the width of 1.5.
  if (p3.y == p4.y) {
    appendSquigglyWave(work, p3, p4, distance(p1.y, p3.y), false, &width);
  } else if (p3.x == p4.x) {
    appendSquigglyWave(work, p3, p4, distance(p1.x, p3.x), true, &width);
  } else {
    pathMoveTo(work, p3.x, p3.y);
    pathLineTo(work, p4.x, p4.y);
  }
  appendStroke(out, work, width, color, gsName);
}

}  // namespace vex
