/*
 * Builds the stored objects that an annotation's appearance draws with: a form holding its
 * content, and resources objects that give such content an ExtGState. The graphics state is stored
 * as an object of its own first, then a second object names it by reference, and that second
 * reference is what the caller gets. A failure at either step comes back as {0, 0}.
 */
#include "editing/annot_form.h"

#include "base/pdf_value.h"
#include "document/pages/pdf_page.h"

namespace vex {

namespace {

// A new object holding << /ExtGState << /name gs >> >> for a graphics
// state already stored.
ObjectRef newExtGStateResources(PdfPage* page, const char* name, ObjectRef gs) {
  // Catches a failed store of the state for both callers, so no resources object is made that
  // names object 0.
  if (gs.objNum == 0) return {0, 0};
  PdfValue value;
  PdfDict* res = setDictValue(value.get());
  PdfDict states;
  const bool ok = res != nullptr && dictSetRef(&states, name, gs.objNum, gs.gen) &&
                  dictSetDict(res, "ExtGState", &states);
  return ok ? addNewObject(page->doc, value.get()) : ObjectRef{0, 0};
}

}  // namespace

ObjectRef createAppearanceForm(PdfPage* page, const FixedRect& box, const uint8_t* content, int64_t length,
                               ObjectRef resources) {
  if (page == nullptr || page->doc == nullptr) return {0, 0};
  return newFormXObject(page->doc, box, content, length, resources);
}

ObjectRef createGStateResources(PdfPage* page, const char* name, int32_t alpha) {
  if (page == nullptr || page->doc == nullptr || name == nullptr) return {0, 0};
  if (alpha < 0) alpha = 0;
  if (alpha > 255) alpha = 255;
  // alpha / 255 with 26 fraction bits, truncated: 255 gives exactly 1.0.
  const Fixed26 a = static_cast<Fixed26>(static_cast<int64_t>(alpha) * FIXED26_ONE / 255);
  PdfValue gs;
  PdfDict* d = setDictValue(gs.get());
  if (d == nullptr || !dictSetName(d, "Type", "ExtGState") || !dictSetReal(d, "ca", a) || !dictSetReal(d, "CA", a))
    return {0, 0};
  return newExtGStateResources(page, name, addNewObject(page->doc, gs.get()));
}

ObjectRef createBlendResources(PdfPage* page, const char* name, const char* blendMode) {
  if (page == nullptr || page->doc == nullptr || name == nullptr || blendMode == nullptr) return {0, 0};
  PdfValue gs;
  PdfDict* d = setDictValue(gs.get());
  if (d == nullptr || !dictSetName(d, "Type", "ExtGState") || !dictSetName(d, "BM", blendMode)) return {0, 0};
  return newExtGStateResources(page, name, addNewObject(page->doc, gs.get()));
}

// The mask lets callers pass a colour word that is merely shifted: 0xFFFFFF80 as it stands leaves
// 0x80, or 128, its last component.
Fixed26 colorByteReal(uint32_t byte) { return static_cast<Fixed26>((byte & 0xFF) * FIXED26_ONE / 255); }

}  // namespace vex
