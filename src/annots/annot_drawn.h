// The common part of the annotations whose appearance the engine draws from
// their geometry (Line, Square, Circle, Polygon, PolyLine, Ink): the
// transparency and dash state of an appearance, the BS writing of the width
// and dash setters, and the stored content. Each class keeps its own border
// and colours in its own order; the one field here marks the load's first
// drawing.
#pragma once

#include <cstdint>

#include "annots/annot_geometry.h"
#include "annots/border_style.h"
#include "annots/pdf_annot.h"
#include "base/path.h"

namespace vex {

class AnnotDrawn : public PdfAnnot {
 protected:
  explicit AnnotDrawn(int32_t typeCode) : PdfAnnot(typeCode) {}

  // The graphics state of a generation: made when the alpha is below 250 or
  // the border is dashed (then with D [dash 0], LC 0 and LJ 0). name gets
  // its name, "" when none was needed. False when one was needed and could
  // not be made.
  bool makeDrawnState(uint32_t alpha, const BorderStyle& border, char name[8]);

  // The stroke block of path, then the fill block of fillPath when fill is
  // given (its alpha not 0) and fillPath has at least minFillNodes nodes,
  // stored as the appearance's content with box as BBox. Nothing is stored
  // when the stroke path is empty. False when content could not be made.
  bool storeDrawnContent(const FixedRect& box, const PathData& path, const BorderStyle& border, uint32_t color,
                         const char* gsName, int32_t capJoin, const PathData* fillPath, uint32_t fill,
                         int32_t minFillNodes, const char* extra = nullptr, int32_t extraLength = 0);

  // BS from border, recorded. False when the dictionary cannot be written.
  bool writeBorder(const BorderStyle& border);

  // The dash array from floats (each x 2^26 in single precision, truncated):
  // dashed with values, solid with none. False when the array could not be
  // made (the border is then solid without a dash).
  static bool setDashFromFloats(BorderStyle* border, const float* values, int32_t count);

  // Rect becomes the box a generated appearance draws in. At load (the
  // file holds no appearance, so its Rect was never drawn to) a Locked
  // annotation's Rect grows too: a Rect that does not cover the first
  // drawing squeezes it. After load a Locked annotation's Rect stays as it
  // is, whatever an edit draws. Refused for a direct annotation.
  bool setRectOfDrawing(const FixedRect& box) {
    if (!firstDrawing_ && (flags & ANNOT_FLAG_LOCKED) != 0) return false;
    return writeRect(box);
  }

  // The appearance generated again in the annotation's own colour.
  void regenerate() {
    const uint32_t c = colorWord;
    setColor(&c);
  }
  // Runs a load's first drawing (draw): the Rect follows it even when the
  // annotation is Locked (setRectOfDrawing).
  template <class Draw>
  void asFirstDrawing(Draw draw) {
    firstDrawing_ = true;
    draw();
    firstDrawing_ = false;
  }

  // The setters the classes share. A fill with a non-zero alpha takes the
  // annotation colour's alpha; IC is written from the given word (removed
  // for alpha 0). A width change refuses negative widths and moves every
  // Rect edge out by half the change (written only together with the
  // entry); a dash change makes the border dashed with values, solid
  // without. Each writes BS or IC and regenerates the appearance.
  void changeFillColor(uint32_t* fillColor, uint32_t fill);
  void changeStrokeWidth(BorderStyle* border, Fixed26 width);
  void changeStrokeDash(BorderStyle* border, const float* values, int32_t count);
  // LE = [start end] by name, recorded.
  void writeLineEndings(int32_t startStyle, int32_t endStyle);

  // What a Rect change of Line, Polygon, PolyLine and Ink needs before it
  // changes anything: the mapping from the current Rect (scaled about the
  // appearance box's lower-left corner) and the scaled width. False, and
  // nothing to do, without an appearance, for a direct or Locked
  // annotation, for a current Rect of no width or height, or when a
  // positive width would scale to nothing (width 0 stays 0).
  bool planRectChange(const FixedRect& r, const BorderStyle& border, RectChange* change, Fixed26* width);

 private:
  bool firstDrawing_ = false;
};

// The border of BS (a dictionary, a reference resolved); without BS, the
// width and dash of an old-style Border array [h v width [dash]], which
// files without BS still carry and other viewers draw with.
void readDrawnBorder(PdfDocument* doc, const PdfDict* dict, BorderStyle* border);

// The box with its corners ordered (a Rect given with x1 < x0 or y1 < y0
// still names a rectangle).
FixedRect orderedBox(const FixedRect& box);

// A width change as the setters make it: every Rect edge moves out by half
// the difference (an arithmetic shift of the 64-bit difference).
FixedRect rectForWidthChange(const FixedRect& rect, Fixed26 oldWidth, Fixed26 newWidth);

}  // namespace vex
