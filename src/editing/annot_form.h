// Appearance forms of the annotations that draw their own look: a new
// Form XObject (deflated content over a box, optionally naming a resources
// object) and the small resources objects that give such content an
// ExtGState, one with a constant alpha and one with a blend mode. Each
// returns the reference of what it made, or {0, 0} when a number, the
// compression or a store failed; a creator refuses then, before anything
// names the missing object. The caller holds the document mutex.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "document/create/new_objects.h"

namespace vex {

class PdfPage;

// Type XObject, Subtype Form, BBox box, the content deflated (FlateDecode),
// Resources when resources has a number.
ObjectRef createAppearanceForm(PdfPage* page, const FixedRect& box, const uint8_t* content, int64_t length,
                               ObjectRef resources);
// << /ExtGState << /name gs >> >> with gs a new << /Type /ExtGState /ca a
// /CA a >>, a = alpha / 255 (alpha 0-255, clamped).
ObjectRef createGStateResources(PdfPage* page, const char* name, int32_t alpha);
// The same with gs << /Type /ExtGState /BM blendMode >>.
ObjectRef createBlendResources(PdfPage* page, const char* name, const char* blendMode);

// A colour or alpha byte (the low 8 bits of byte) as a real of C or CA:
// byte x 2^26 / 255.
Fixed26 colorByteReal(uint32_t byte);

}  // namespace vex
