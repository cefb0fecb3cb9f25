// Readers that turn a PDF value which may be an indirect reference into a
// plain record, loading references through the document. None of them fails:
// what is not usable gives the empty string, the zero rectangle, the empty
// box or the identity as described below.
#pragma once

#include "base/byte_string.h"
#include "base/geometry.h"
#include "base/pdf_object.h"

namespace vex {

class PdfDocument;

// A string's bytes or a name's text (after resolving a reference); anything
// else gives {0, null}. dest must not own bytes on entry.
void loadByteString(PdfDocument* doc, ByteString* dest, const PdfObject* value);

// An integer or real item as a Fixed26; a reference is loaded first; any
// other kind gives 0.
Fixed26 numberItem(PdfDocument* doc, const PdfObject* item);

// An array of at least four numbers gives x0, y0, x1, y1 in array order (items
// that are not numbers give 0); a shorter array the zero rectangle; a value
// that does not resolve to an array the empty box. A null value leaves dest
// unchanged.
void readRectArray(PdfDocument* doc, FixedRect* dest, const PdfObject* value);

// A direct array of six numbers gives a, b, c, d, e, f (a direct array whose
// four linear entries are all 0 gets a = d = 1); a direct array of fewer
// items, or an indirect value that does not lead to six items, gives the
// identity.
void readMatrixArray(PdfDocument* doc, Matrix* out, const PdfObject* value);

}  // namespace vex
