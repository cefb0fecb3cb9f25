// The font factory over the document's font cache: one counted object per
// font dictionary object, the class chosen by Subtype.
#include <cstring>
#include <new>

#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_resources.h"
#include "fonts/pdf/cid_font.h"
#include "fonts/pdf_font.h"
#include "fonts/simple/truetype_font.h"
#include "fonts/simple/type1_font.h"
#include "fonts/simple/type3_font.h"

namespace vex {

namespace {

// Null stands both for a Subtype without a class and for a failed allocation; loadFont treats the
// two alike.
PdfFont* newFontFor(const char* subtype) {
  if (subtype == nullptr) return nullptr;
  if (std::strcmp(subtype, "Type0") == 0) return new (std::nothrow) PdfFontType0();
  if (std::strcmp(subtype, "Type1") == 0 || std::strcmp(subtype, "MMType1") == 0 ||
      std::strcmp(subtype, "Type1C") == 0)
    return new (std::nothrow) PdfFontType1();
  if (std::strcmp(subtype, "Type3") == 0) return new (std::nothrow) PdfFontType3();
  if (std::strcmp(subtype, "TrueType") == 0) return new (std::nothrow) PdfFontTrueType();
  if (std::strcmp(subtype, "CIDFontType0") == 0 || std::strcmp(subtype, "CIDFontType2") == 0)
    return new (std::nothrow) PdfCidFont();
  return nullptr;
}

}  // namespace

PdfFont* loadFont(PdfDocument* doc, const PdfObject* fontObject) {
  if (doc == nullptr || fontObject == nullptr) return nullptr;
  // Only a reference with a non-zero object number can serve as a cache key. A font given as a
  // direct dictionary becomes a new object on each call.
  const bool isRef = fontObject->kind == KIND_REF && fontObject->objNum != 0;
  if (isRef) {
    FontCacheEntry* e = findCachedFont(doc, fontObject->objNum);
    if (e != nullptr && e->font != nullptr) {
      // A cache hit hands out the same object and counts one more user, without resolving the
      // dictionary again.
      e->useCount++;
      return static_cast<PdfFont*>(e->font);
    }
  }
  PdfValue fontDict;
  resolveInto(doc, fontDict.get(), fontObject);
  if (fontDict->kind != KIND_DICT) return nullptr;
  PdfValue subtype;
  resolveInto(doc, subtype.get(), dictFind(fontDict->dict, "Subtype"));
  if (subtype->kind != KIND_NAME) return nullptr;
  PdfFont* font = newFontFor(subtype->name);
  if (font == nullptr) return nullptr;
  font->document = doc;
  if (isRef) {
    // objectRef has to be set before cacheFont, which takes the key from it and does nothing while
    // the number is 0.
    font->objectRef = ObjectRef{fontObject->objNum, fontObject->gen};
    cacheFont(doc, font);
  }
  // Until this point fontDict owns the dictionary, so the early returns leave nothing behind;
  // release then passes it to the font. Besides this, loadFont sets only document and objectRef
  // and reads no widths, encoding or descriptor.
  font->dict = fontDict.release();
  return font;
}

void cacheFont(PdfDocument* doc, PdfFont* font) {
  if (doc == nullptr || font == nullptr || font->objectRef.objNum == 0) return;
  // A font the cache cannot take is still handed out; unloadFont deletes it
  // when no entry holds it.
  (void)doc->cacheFont(font->objectRef.objNum, font);
}

}  // namespace vex
