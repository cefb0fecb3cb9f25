// Giving a font back to the document's font cache.
#include "document/services/font_services.h"

#include "document/file/pdf_document.h"

namespace vex {

void unloadFont(PdfDocument* doc, PdfFontBase* font) {
  if (font == nullptr) return;
  if (doc != nullptr && doc->fontsBeingFreed != nullptr) {
    // Freed together with the font giving the use back (it may be gone).
    for (const PdfFontBase* f : *doc->fontsBeingFreed)
      if (f == font) return;
  }
  int32_t objNum = 0, gen = 0;
  font->getObjectRef(&objNum, &gen);
  if (objNum == 0 || doc == nullptr) {
    delete font;
    return;
  }
  for (const FontCacheEntry& e : doc->fonts) {
    if (e.objNum == objNum && e.font == font) {
      if (doc->releaseFont(objNum, font) != nullptr) font->useReleased();
      return;
    }
  }
  delete font;  // never entered in the cache: nobody else holds it
}

}  // namespace vex
