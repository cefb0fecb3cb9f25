// The document's caches of faces, CMaps and Unicode maps (sorted by name,
// each entry holding one reference of the registry copy), its font cache
// (sorted by object number, counted uses) and the list of fonts made for new
// text.
#include <cstring>

#include "base/mem.h"
#include "base/mem_block.h"
#include "document/file/pdf_document.h"
#include "document/services/font_services.h"
#include "document/services/resource_registry.h"

namespace vex {

namespace {

// Binary search by strcmp; the index found, or -1 with *low the insertion
// position.
template <typename Entry>
int32_t findName(const GrowArray<Entry>& table, const char* name, int32_t* low) {
  int32_t lo = 0, hi = table.size() - 1;
  while (lo <= hi) {
    int32_t mid = (lo + hi) >> 1;
    int c = strcmp(name, table[mid].name);
    if (c == 0) return mid;
    if (c < 0) hi = mid - 1;
    else lo = mid + 1;
  }
  *low = lo;
  return -1;
}

// Inserts {copy of name, object} at index; false (nothing stored) when the
// table or the name copy cannot be allocated.
template <typename Entry, typename Object>
bool insertName(GrowArray<Entry>* table, int32_t index, const char* name, Object* object) {
  size_t n = strlen(name) + 1;
  MemBlock<char> copy;
  if (!copy.allocate(n)) return false;
  memcpy(copy.get(), name, n);
  if (!table->insertAt(index, Entry{copy.get(), object})) return false;
  (void)copy.release();  // the entry owns it now
  return true;
}

}  // namespace

FontFace* PdfDocument::acquireFace(const char* name) {
  if (!name) return nullptr;
  int32_t low = 0;
  int32_t i = findName(faces, name, &low);
  if (i >= 0) return faces[i].item;
  if (!faceOwner) return nullptr;
  FontFace* face = faceOwner->acquireFontFace(name);
  if (!face) return nullptr;
  if (!insertName(&faces, low, name, face)) {
    // Not cached: the caller gets the face, and the reference the cache
    // would have held is given back at once.
    faceOwner->releaseFontFace(name);
  }
  return face;
}

namespace {

// The CMap and Unicode-map lookups: the cached map or the registry's, with
// the caller's use added on every return.
template <typename Entry, typename Map, typename Get, typename AddUse>
Map* lookupMap(GlobalResourcesBase* owner, GrowArray<Entry>* table, const char* name, Get get, AddUse addUse) {
  if (!name) return nullptr;
  int32_t low = 0;
  int32_t i = findName(*table, name, &low);
  if (i >= 0) {
    if (owner) addUse(owner, (*table)[i].item);
    return (*table)[i].item;
  }
  if (!owner) return nullptr;
  Map* map = get(owner, name);
  if (!map) return nullptr;
  // Not cached (the table cannot grow): the registry's reference becomes the
  // caller's use.
  if (!insertName(table, low, name, map)) return map;
  addUse(owner, map);
  return map;
}

}  // namespace

CMap* PdfDocument::getCMap(const char* name) {
  return lookupMap<CMapCacheEntry, CMap>(
      cmapOwner, &cmaps, name,
      [](GlobalResourcesBase* r, const char* n) { return r->getCMap(n); },
      [](GlobalResourcesBase* r, CMap* m) { r->addCMapUse(m); });
}

ToUnicodeMap* PdfDocument::getUnicodeMap(const char* name) {
  return lookupMap<UnicodeMapCacheEntry, ToUnicodeMap>(
      unicodeMapOwner, &unicodeMaps, name,
      [](GlobalResourcesBase* r, const char* n) { return r->getUnicodeMap(n); },
      [](GlobalResourcesBase* r, ToUnicodeMap* m) { r->addUnicodeMapUse(m); });
}

PdfFontBase* PdfDocument::releaseFont(int32_t objNum, const PdfFontBase* font) {
  int32_t lo = 0, hi = fonts.size() - 1, at = -1;
  while (lo <= hi && at < 0) {
    const int32_t mid = (lo + hi) >> 1;
    if (fonts[mid].objNum == objNum) at = mid;
    else if (objNum < fonts[mid].objNum) hi = mid - 1;
    else lo = mid + 1;
  }
  if (at < 0) return nullptr;
  if (font != nullptr) {
    while (at > 0 && fonts[at - 1].objNum == objNum) --at;
    while (at < fonts.size() && fonts[at].objNum == objNum && fonts[at].font != font) ++at;
    if (at >= fonts.size() || fonts[at].objNum != objNum) return nullptr;
  }
  FontCacheEntry& e = fonts[at];
  if (--e.useCount > 0) return e.font;
  // The entry goes before the font: deleting a font gives back the uses it
  // holds of others (a Type 3 font's resources), which may take their
  // entries out and move this one.
  PdfFontBase* gone = e.font;
  fonts.removeAt(at);
  delete gone;
  return nullptr;
}

bool PdfDocument::cacheFont(int32_t objNum, PdfFontBase* font) {
  if (objNum == 0) return false;
  int32_t lo = 0, hi = fonts.size() - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) >> 1;
    if (fonts[mid].objNum == objNum) {
      if (fonts[mid].font == nullptr) {
        // An entry left without a font takes this one instead of a twin.
        fonts[mid].font = font;
        fonts[mid].useCount = 1;
        return true;
      }
      lo = mid;
      break;
    }
    if (objNum < fonts[mid].objNum) hi = mid - 1;
    else lo = mid + 1;
  }
  return fonts.insertAt(lo, FontCacheEntry{objNum, 1, font});
}

Status PdfDocument::flushFonts() {
  Status result = Status::ok;
  for (NewFontEntry& e : newFonts) {
    if (e.font == nullptr) continue;
    const Status s = e.font->flushEmbedding();
    if (isOk(result)) result = s;
  }
  return result;
}

void PdfDocument::clearNewFonts() {
  for (NewFontEntry& e : newFonts) {
    memFree(e.name);
    delete e.font;
  }
  newFonts.clear();
}

void PdfDocument::clearFaceCache() {
  for (FaceCacheEntry& e : faces) {
    if (faceOwner) faceOwner->releaseFontFace(e.name);
    memFree(e.name);
  }
  faces.clear();
}

void PdfDocument::clearCMapCache() {
  for (CMapCacheEntry& e : cmaps) {
    if (cmapOwner && e.item) cmapOwner->releaseCMap(e.item);
    memFree(e.name);
  }
  cmaps.clear();
}

void PdfDocument::clearUnicodeMapCache() {
  for (UnicodeMapCacheEntry& e : unicodeMaps) {
    if (unicodeMapOwner && e.item) unicodeMapOwner->releaseUnicodeMap(e.item);
    memFree(e.name);
  }
  unicodeMaps.clear();
}

}  // namespace vex
