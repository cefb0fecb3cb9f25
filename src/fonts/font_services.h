// What resources need of the font subsystem: the font factory. Until it is
// installed, loadFont answers "not available" (null) and the resource's
// font entry holds no font.
#pragma once

#include "document/file/pdf_document.h"
#include "fonts/pdf_font.h"

namespace vex {

class FontServices {
 public:
  virtual ~FontServices() = default;
  // A font for a reference or dictionary: a cached one with its count raised,
  // or a new one entered in the document's font cache when it has an object
  // number. Null when no font can be made.
  virtual PdfFont* loadFont(PdfDocument* doc, const PdfObject* value) {
    (void)doc, (void)value;
    return nullptr;
  }
  // The document's font for a TrueType face embedded as a Type0 font with
  // Identity-H (Identity-V for the vertical one; style value 0x10 added),
  // made once per name and style and listed for the next save. Null when
  // no font can be made.
  virtual PdfFont* newFontCID(PdfDocument* doc, const char* name, int32_t style) {
    (void)doc, (void)name, (void)style;
    return nullptr;
  }
  virtual PdfFont* newFontCIDVertical(PdfDocument* doc, const char* name, int32_t style) {
    (void)doc, (void)name, (void)style;
    return nullptr;
  }
};

inline FontServices*& fontServicesSlot() {
  static FontServices none;
  static FontServices* current = &none;
  return current;
}
inline FontServices* fontServices() { return fontServicesSlot(); }
inline void installFontServices(FontServices* services) {
  static FontServices none;
  fontServicesSlot() = services != nullptr ? services : &none;
}

// Gives a font back: one without an object number is deleted; a cached one
// returns one count to the document's font cache, which deletes it when no
// use is left. Null does nothing.
inline void unloadFont(PdfDocument* doc, PdfFont* font) {
  if (font == nullptr) return;
  if (font->objNum == 0 || doc == nullptr) {
    delete font;
    return;
  }
  for (int32_t i = 0; i < doc->fontCount; ++i) {
    if (doc->fonts[i].objNum == font->objNum && doc->fonts[i].font == font) {
      doc->releaseFont(font->objNum);
      return;
    }
  }
  delete font;  // never entered in the cache: nobody else holds it
}

}  // namespace vex
