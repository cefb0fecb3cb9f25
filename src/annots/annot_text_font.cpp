// The font a generated appearance sets its text in (a FreeText's text, a
// Line's caption): one font per face for the whole document, across
// sessions too. A file reopened holds the font an earlier session embedded;
// taken back, it sets the same text again without a new font, and new
// characters extend its subset instead of vanishing.
#include "annots/pdf_annot.h"
#include "document/file/pdf_document.h"
#include "document/pages/form_xobject.h"
#include "document/pages/pdf_resources.h"
#include "document/services/font_services.h"
#include "document/services/resource_registry.h"
#include "document/services/services.h"
#include "fonts/pdf/new_cid_font.h"

namespace vex {

namespace {

bool sameFont(const PdfFontBase* a, const PdfFontBase* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  int32_t an = 0, ag = 0, bn = 0, bg = 0;
  a->getObjectRef(&an, &ag);
  b->getObjectRef(&bn, &bg);
  return an != 0 && an == bn && ag == bg;
}

}  // namespace

ResourceEntry* PdfAnnot::textFontEntry(const char* resName, int32_t style, PdfFontBase* chosen) {
  if (appearance == nullptr || doc == nullptr || resName == nullptr) return nullptr;
  appearance->load();
  PdfResources* res = appearance->getResources();
  ResourceEntry* entry = res != nullptr ? findResourceByName(&res->fonts, resName) : nullptr;
  PdfFontBase* font = chosen;
  if (font == nullptr) {
    const char* name = doc->resources != nullptr ? doc->resources->annotFontName() : nullptr;
    if (name == nullptr || name[0] == '\0') return nullptr;
    // Before the document's font is made: the file's own may become it.
    if (entry != nullptr && entry->font != nullptr) (void)adoptNewFont(doc, entry->font, name, style);
    font = servicesOf(doc).fonts()->newFontCID(doc, name, style);
    if (font == nullptr) return nullptr;
  }
  int32_t num = 0, gen = 0;
  font->getObjectRef(&num, &gen);
  if (num != 0) {
    if (entry != nullptr && !sameFont(entry->font, font)) {
      // A font that cannot set this text, or one chosen since.
      res->findOrAddFont(doc, resName, font);
    } else if (entry == nullptr && putAppearanceFont(resName, num, gen)) {
      res = appearance->getResources();
      entry = res != nullptr ? findResourceByName(&res->fonts, resName) : nullptr;
    }
  }
  if (font != chosen) unloadFont(doc, font);
  return entry != nullptr && entry->font != nullptr ? entry : nullptr;
}

}  // namespace vex
