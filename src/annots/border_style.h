// The border of an annotation (its BS dictionary): width, style and dash
// array, read with defaults for anything missing or malformed and written
// back into a fresh BS dictionary. One record per class that has a border
// (FreeText, Line, Square, Circle, Polygon, PolyLine, Ink, Widget).
#pragma once

#include <cstdint>

#include "base/fixed26.h"
#include "base/grow_array.h"

namespace vex {

class PdfDocument;
struct PdfDict;

// Style indexes into borderStyleNames: "S" solid, "D" dashed, "B" beveled,
// "I" inset, "U" underline.
enum : int32_t {
  BORDER_SOLID = 0,
  BORDER_DASHED = 1,
  BORDER_BEVELED = 2,
  BORDER_INSET = 3,
  BORDER_UNDERLINE = 4,
};
constexpr int32_t BORDER_STYLE_COUNT = 5;
extern const char* const borderStyleNames[BORDER_STYLE_COUNT];

struct BorderStyle {
  // Made with the defaults.
  BorderStyle() { (void)setDefaults(); }

  Fixed26 width = FIXED26_ONE;
  int32_t style = BORDER_SOLID;
  // The dash lengths; dashCount mirrors dash.size(). A record without a dash
  // (hasDash false: its block could not be made) writes no D.
  GrowArray<Fixed26> dash;
  int32_t dashCount = 0;
  bool hasDash = false;

  // The defaults: width 1.0, solid, dash [3.0]. False when the dash could
  // not be allocated (the dash is then absent).
  bool setDefaults();
};

// Fills border from BS: the defaults first, then W (a number), S (a style
// name) and D (an array: every item a number or 0; [] gives no lengths).
// Null bs gives the defaults.
void readBorderStyle(BorderStyle* border, PdfDocument* doc, const PdfDict* bs);
// Sets W, S (unchanged for a style outside 0-4) and D (removed without a
// dash block) in target. False when an entry could not be stored.
bool writeBorderStyle(const BorderStyle& border, PdfDict* target);

}  // namespace vex
