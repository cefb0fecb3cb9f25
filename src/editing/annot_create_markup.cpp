/*
 * Turns groups of four page points into one markup annotation. addAnnotMarkup first fills the
 * dictionary with the mapped points and the colour, then calls markQuad for each group, which
 * appends drawing operators to a shared ContentText and widens a shared rectangle. Those two then
 * make the form, and the dictionary gets its rectangle and form last, just before it joins the
 * page. The size checks and the building of the text come before the form is stored, so a refusal
 * there leaves the document as it was. A failure inside markQuad travels back through the text's
 * ok state.
 */
#include "editing/annot_create_markup.h"

#include <cstring>

#include "annots/annot_geometry.h"
#include "annots/appearance_content.h"
#include "annots/pdf_annot.h"
#include "base/pdf_value.h"
#include "document/pages/pdf_page.h"
#include "editing/annot_create_marks_form.h"
#include "editing/annot_form.h"
#include "editing/annot_geometry_edit_space.h"
#include "editing/page_annots.h"

namespace vex {

namespace {

// The most content text one quadrilateral writes (a bulged bar: a fill
// colour, two curves and two lines of numbers that are at most 14
// characters each).
constexpr int64_t kTextPerQuad = 512;
// Underline and StrikeOut stroke 1.5 wide.
constexpr Fixed26 kMarkLineWidth = FIXED26_ONE + FIXED26_ONE / 2;
// Underline and StrikeOut get an alpha state from below this alpha on.
constexpr uint32_t kLineAlphaLimit = 252;

FixedRect boundsOf(const FixedPoint* q) {
  FixedRect r;
  rectSetEmpty(r);
  for (int i = 0; i < 4; ++i) rectInclude(r, q[i].x, q[i].y);
  return r;
}

void unite(FixedRect& r, const FixedRect& with) {
  rectInclude(r, with.x0, with.y0);
  rectInclude(r, with.x1, with.y1);
}

// The text of one quadrilateral appended; its rectangle (user space)
// included in *rect.
void markQuad(const PdfPage* page, const Matrix& toUser, const FixedPoint* q, uint32_t color, int32_t type,
              ContentText* text, FixedRect* rect) {
  const FixedRect pageBox = boundsOf(q);
  FixedRect b = pageBox;
  transformRect(toUser, b);
  OwnedPath path;
  MemBlock<char> piece;
  // The same limit picks the resources in addAnnotMarkup; the two must agree, or the text would
  // name a gs1 that the form does not define.
  const char* lineGs = (color >> 24) < kLineAlphaLimit ? "gs1" : nullptr;
  if (type == MARKUP_UNDERLINE || type == MARKUP_STRIKEOUT) {
    FixedPoint from, to;
    if (type == MARKUP_UNDERLINE) {
      from = q[2];
      to = q[3];
      // The line joins the lower corners, so half its 1.5 width, 0.75, can fall outside the box.
      // The margin of 1 is added before mapping, so on a page turned by 90 degrees it still lies
      // across the text.
      FixedRect taken = {pageBox.x0, fixedWrapSub(pageBox.y0, FIXED26_ONE), pageBox.x1,
                         fixedWrapAdd(pageBox.y1, FIXED26_ONE)};
      transformRect(toUser, taken);
      unite(*rect, taken);
    } else {
      // The halves truncate toward zero, as integer division does.
      from = {q[0].x, fixedWrapAdd(q[0].y, q[3].y) / 2};
      // Each end takes the mean height of a diagonal pair: upper corners at 20 and lower ones at
      // 10 give 15 at both ends.
      to = {q[1].x, fixedWrapAdd(q[1].y, q[2].y) / 2};
      unite(*rect, b);
    }
    mapPoint(toUser, from);
    mapPoint(toUser, to);
    pathMoveTo(path.p, from.x, from.y);
    pathLineTo(path.p, to.x, to.y);
    const Fixed26 width = kMarkLineWidth;
    piece = buildStrokeContent(path.p, &width, &color, lineGs, 1, 1);
  } else if (type == MARKUP_HIGHLIGHT) {
    appendRectToPath(path.p, b);
    piece = buildFillContent(path.p, true, &color, "gs1");
    unite(*rect, b);
  } else if (type == MARKUP_SQUIGGLY) {
    unite(*rect, b);
    return;
  } else {
    // The control points of the bulges lie a quarter of the bar's thickness outside b. A bar 40
    // high puts them 10 out and the curve itself reaches 7.5, so growing taken by the full quarter
    // encloses it.
    const Fixed26 h = fixedWrapSub(b.y1, b.y0) / 4, w = fixedWrapSub(b.x1, b.x0) / 4;
    // A negative rotation is folded into 0 to 359, so -90 counts as 270. At 90 and 270 the text
    // runs along user-space y, and the bulges go on the y ends.
    const int32_t turn = ((page->rotate % 360) + 360) % 360;
    FixedRect taken = b;
    if (turn == 90 || turn == 270) {
      pathMoveTo(path.p, b.x0, b.y0);
      pathCurveTo(path.p, b.x0, fixedWrapSub(b.y0, w), b.x1, fixedWrapSub(b.y0, w), b.x1, b.y0);
      pathLineTo(path.p, b.x1, b.y1);
      pathCurveTo(path.p, b.x1, fixedWrapAdd(b.y1, w), b.x0, fixedWrapAdd(b.y1, w), b.x0, b.y1);
      taken.y0 = fixedWrapSub(b.y0, w);
      taken.y1 = fixedWrapAdd(b.y1, w);
    } else {
      pathMoveTo(path.p, b.x0, b.y0);
      pathLineTo(path.p, b.x1, b.y0);
      pathCurveTo(path.p, fixedWrapAdd(b.x1, h), b.y0, fixedWrapAdd(b.x1, h), b.y1, b.x1, b.y1);
      pathLineTo(path.p, b.x0, b.y1);
      pathCurveTo(path.p, fixedWrapSub(b.x0, h), b.y1, fixedWrapSub(b.x0, h), b.y0, b.x0, b.y0);
      taken.x0 = fixedWrapSub(b.x0, h);
      taken.x1 = fixedWrapAdd(b.x1, h);
    }
    pathClose(path.p);
    piece = buildFillContent(path.p, true, &color, "gs1");
    unite(*rect, taken);
  }
  if (piece.get() == nullptr) {
    text->fail();
    return;
  }
  text->append(piece.get());
}

}  // namespace

const char* markupSubtype(int32_t type) {
  switch (type) {
    case MARKUP_UNDERLINE:
      return "Underline";
    case MARKUP_STRIKEOUT:
      return "StrikeOut";
    case MARKUP_SQUIGGLY:
      return "Squiggly";
    default:
      return "Highlight";
  }
}

bool addAnnotMarkup(PdfPage* page, const FixedPoint* points, int64_t count, uint32_t color, int32_t type) {
  if (points == nullptr || count < 4 || !pageIsOpen(page)) return false;
  // With 512 bytes reckoned a group, the limit below lets through 4194303 groups, which is
  // 33554424 numbers in QuadPoints.
  const int64_t quads = count / 4;
  // Sizes in 64 bits: the text and QuadPoints (8 reals a quadrilateral)
  // stay within what a stream and an array can count.
  if (quads > MARK_CONTENT_LIMIT / kTextPerQuad) return false;
  const Matrix toUser = pageToUserMatrix(page);
  const uint32_t alpha = color >> 24;

  PdfValue value;
  PdfDict* d = setDictValue(value.get());
  PdfArray quadPoints, c;
  bool ok = d != nullptr;
  for (int64_t i = 0; ok && i < quads * 4; ++i) {
    FixedPoint p = points[i];
    mapPoint(toUser, p);
    ok = arrayAppendReal(&quadPoints, p.x) && arrayAppendReal(&quadPoints, p.y);
  }
  ok = ok && dictSetArray(d, "QuadPoints", &quadPoints) && arrayAppendReal(&c, colorByteReal(color >> 16)) &&
       arrayAppendReal(&c, colorByteReal(color >> 8)) && arrayAppendReal(&c, colorByteReal(color)) &&
       dictSetArray(d, "C", &c);
  if (ok && alpha < kLineAlphaLimit) ok = dictSetReal(d, "CA", colorByteReal(alpha));
  if (!ok) return false;

  ContentText text;
  FixedRect rect;
  rectSetEmpty(rect);
  for (int64_t i = 0; i < quads && text.ok(); ++i) markQuad(page, toUser, points + 4 * i, color, type, &text, &rect);
  // Room in the page's list is claimed before createMarkForm stores an object.
  if (!text.ok() || !page->annots.reserveMore(1)) return false;

  ObjectRef form = {0, 0};
  if (type != MARKUP_SQUIGGLY) {
    // With a blend mode createMarkForm does not use alpha, so a highlight's gs1 carries Multiply
    // and its opacity goes into CA.
    const bool blend = type != MARKUP_UNDERLINE && type != MARKUP_STRIKEOUT;
    const char* gs = blend ? "gs1" : (alpha < kLineAlphaLimit ? "gs1" : nullptr);
    form = createMarkForm(page, rect, text.text(), text.length(), gs, static_cast<int32_t>(alpha),
                          blend ? "Multiply" : nullptr);
    if (form.objNum == 0) return false;
  }
  if (!initAnnotDict(page, d, markupSubtype(type), rect, form, ANNOT_F_PRINT)) return false;
  return addAnnotToPage(page, d).objNum != 0;
}

}  // namespace vex
