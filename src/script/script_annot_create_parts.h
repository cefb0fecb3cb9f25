// Creating annotations by type for Doc.addAnnot, shared by
// script_annot_create*.cpp. A creation runs in three steps so that an
// engine error (a longjmp, which skips destructors) never strands a page
// reference or a native block: everything is read from the script's object
// first (plain values, and engine buffers that stay on the value stack),
// then the document is changed with no engine call, then the Annot object
// is pushed.
#pragma once

#include <duktape.h>

#include <cstdint>

#include "base/fixed26.h"
#include "base/geometry.h"
#include "base/path.h"
#include "base/status.h"

namespace vex {

class DocHandle;
class PdfAnnotBase;
class PdfPage;
struct PropReader;

// The creators, by the "type" of the object (matched without case; a note
// when absent, nothing for a name none of them makes).
enum class CreateKind : int32_t { freeText, line, square, circle, polygon, polyLine, markup, stamp, ink, text };

// The strokes of "vertices" or "gestures": the pairs (x, y) of all strokes
// in order, and how many pairs each stroke holds (0 for a hole, an element
// that is no object, or one without a whole pair: such strokes are left
// out). Both blocks belong to the engine and live while they stay on the
// value stack.
struct StrokeNumbers {
  const Fixed26* pairs = nullptr;
  const int64_t* strokePairs = nullptr;
  int64_t strokes = 0;
};

// Everything a creator takes from the object but its point lists ("points",
// "quads"), which are read last (script_annot_create.cpp).
struct CreateRequest {
  CreateKind kind = CreateKind::text;
  int32_t markupType = 0;  // Highlight 0, Underline 1, StrikeOut 2, Squiggly 4
  int32_t page = 0;
  FixedRect rect = {0, 0, 0, 0};
  Fixed26 width = FIXED26_ONE;
  uint32_t strokeColor = 0xFFFF0000u;
  uint32_t fillColor = 0;
  Fixed26 textSize = 12 * FIXED26_ONE;
  FixedPoint point = {0, 0};
  int32_t icon = 0;  // the stamp row; the note's icon
  int32_t startStyle = 0, endStyle = 0;
  StrokeNumbers strokes;
  // The properties every kind takes; a null text was absent.
  const uint16_t* author = nullptr;
  const uint16_t* contents = nullptr;
  const uint16_t* name = nullptr;
  const uint16_t* subject = nullptr;
  bool lock = false, hidden = false, readOnly = false;
};

// ---- Reading (engine calls; nothing native held) ----

// The largest number of points (pairs) one annotation is made from, and of
// strokes: a bound on what a script can make the engine allocate and walk.
constexpr int64_t kMaxCreatePoints = int64_t{1} << 20;

// The strokes under key into *out, their blocks pushed on the value stack:
// ok and none for no key or a value that is no object; Status::limit for
// more strokes or points than kMaxCreatePoints (counted in 64 bits),
// Status::noMemory when a block could not be had. The strokes are looked
// up twice (their lengths first, then their numbers); a stroke that is no
// object by the second look gives zeros.
[[nodiscard]] Status readStrokesProp(const PropReader& r, const char* key, StrokeNumbers* out);

// ---- Building (no engine call) ----

// The path of the strokes: a move at each stroke's first point and lines
// to its others; a closed shape (Polygon) closes each stroke once the path
// has more than two nodes; ink smooths the tail after each line as a pen
// stroke is, and makes a stroke of one point a dot (a line to its own
// point). False when memory ran out (path then empty).
enum class StrokeShape { open, closed, ink };
[[nodiscard]] bool buildStrokePath(const StrokeNumbers& s, StrokeShape shape, PathData& path);

// The creation operation of the request's kind on the loaded page; points
// are the "points" of a Line or the "quads" of a markup. The new
// annotation, found as the one the page's list gained, or null when the
// operation added nothing (or something else than asked for).
PdfAnnotBase* addRequestedAnnot(DocHandle* doc, PdfPage* page, const CreateRequest& q, const FixedPoint* points,
                                int32_t pointCount);
// The properties every kind takes, applied in their order: author,
// contents, lock, hidden, name, readonly, subject.
void applySharedProps(DocHandle* doc, PdfAnnotBase* annot, const CreateRequest& q);

}  // namespace vex
