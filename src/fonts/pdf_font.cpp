// What every font class shares: giving back the embedded face, binding to a
// document, styling the face, the base conformance test.
#include "fonts/pdf_font.h"

#include "document/file/pdf_document.h"
#include "document/services/resource_registry.h"
#include "fonts/face/font_face.h"

namespace vex {

PdfFont::~PdfFont() {
  if (descriptor.embeddedFace != nullptr) {
    // The face goes back through the document's resources, so a bound document must still exist
    // when its fonts are destroyed.
    if (document != nullptr && document->resources != nullptr) document->resources->freeFontFace(descriptor.embeddedFace);
    descriptor.embeddedFace = nullptr;
  }
  descriptor.fontProgram.reset();
  clearValue(&dict);
}

void PdfFont::attach(PdfDocument* doc, const PdfObject* fontObject) {
  document = doc;
  clearValue(&dict);
  if (fontObject == nullptr) return;
  if (fontObject->kind == KIND_REF) {
    // Only a reference changes objectRef; attaching a direct dictionary or null leaves the numbers
    // set earlier.
    objectRef = ObjectRef{fontObject->objNum, fontObject->gen};
    if (doc != nullptr) doc->getIndirectObject(&dict, fontObject);
  } else {
    (void)copyValue(&dict, fontObject);
  }
}

void PdfFont::applyFaceStyle() {
  if (face != nullptr)
    setFaceStyle(face, (flags & FONT_FLAG_BOLD) != 0, (flags & FONT_FLAG_ITALIC) != 0, (flags & FONT_FLAG_VERTICAL) != 0);
}

int32_t PdfFont::checkConformance() {
  // Both conditions must hold: an open embedded face whose descriptor has object number 0 for its
  // font file still yields the error code.
  return descriptor.embeddedFace != nullptr && descriptor.fontFileRef.objNum != 0 ? 0 : 0x60304000;
}

void PdfFont::useReleased() {
  // The face's own glyph cache needs a face, while the font's path cache is emptied either way.
  if (face != nullptr) clearGlyphCache(face);
  glyphPaths.clear();
}

}  // namespace vex
