// Square, Circle and glyph annotations made on a page, each with its own
// appearance: a frame of the given width inside the rectangle with an
// optional fill, an ellipse inscribed in it with the same options, or an
// arbitrary path (a glyph outline, a freehand shape) filled with one colour.
// The shape is built in page coordinates, mapped into user space, written
// as content text and deflated into an appearance form. Colours are
// 0xAARRGGBB: the stroke alpha governs CA and the "gs0" graphics state
// (alpha below 250), the fill alpha only whether there is a fill (0: none).
// Every step that can refuse (the open page, the list slot, the content
// size, the compression) runs before anything is stored. The caller holds
// the document mutex.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "base/path.h"
#include "base/pdf_object.h"
#include "document/create/new_objects.h"

namespace vex {

class PdfPage;

// Cubic arcs' control distance of the unit circle: 37029596 / 2^26.
constexpr Fixed26 CIRCLE_ARC_K = 37029596;

bool addAnnotRect(PdfPage* page, const FixedRect& rect, Fixed26 width, uint32_t strokeColor, uint32_t fillColor);
bool addAnnotEllipse(PdfPage* page, const FixedRect& rect, Fixed26 width, uint32_t strokeColor,
                     uint32_t fillColor);
// A Square whose appearance fills path (page coordinates) in color, with
// the non-zero rule when nonZero is set, else even-odd. An empty path is
// refused.
bool addAnnotGlyph(PdfPage* page, const PathData& path, uint32_t color, bool nonZero);

// ---- Shared with the other creators of this folder ----

// key = [r g b] of the colour word, as reals.
bool dictSetRgb(PdfDict* dict, const char* key, uint32_t color);
// The frame's slot and the list's step checked before a creator stores
// anything: false when the page is not open or its list cannot grow.
bool readyForAnnot(PdfPage* page);
// Whether content text of a path of count nodes (as pathToOperators writes
// it) stays within the content limit; computed in 64 bits.
bool pathTextFits(int64_t count);
// The appearance form over box drawing text (deflated), then, when gsName
// is given, the alpha resources naming it; the form is made first, so a
// failed compression leaves nothing stored. {0, 0} when refused.
ObjectRef makeShapeAppearance(PdfPage* page, const FixedRect& box, const char* text, int64_t length,
                              const char* gsName, int32_t alpha);

}  // namespace vex
