// The document's caches of faces, CMaps and Unicode maps (sorted by name,
// each entry holding one reference of the registry copy), its font cache
// (sorted by object number, counted uses) and the list of fonts made for new
// text.
#include <cstring>

#include "base/mem.h"
#include "document/file/pdf_document.h"
#include "document/services/font_services.h"
#include "document/services/resource_registry.h"

namespace vex {

namespace {

constexpr int32_t kNameCacheStep = 32;

// Binary search by strcmp; the index found, or -1 with *low the insertion
// position.
template <typename Entry>
int32_t findName(const Entry* table, int32_t count, const char* name, int32_t* low) {
  int32_t lo = 0, hi = count - 1;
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
bool insertName(Entry** table, int32_t* count, int32_t* capacity, int32_t index, const char* name,
                Object* object) {
  if (*count >= *capacity) {
    int64_t cap = static_cast<int64_t>(*capacity) + kNameCacheStep;
    if (cap > INT32_MAX / static_cast<int64_t>(sizeof(Entry))) return false;
    Entry* grown = static_cast<Entry*>(memRealloc(*table, static_cast<size_t>(cap) * sizeof(Entry)));
    if (!grown) return false;
    *table = grown;
    *capacity = static_cast<int32_t>(cap);
  }
  size_t n = strlen(name) + 1;
  char* copy = static_cast<char*>(memAlloc(n));
  if (!copy) return false;
  memcpy(copy, name, n);
  Entry* t = *table;
  memmove(t + index + 1, t + index, static_cast<size_t>(*count - index) * sizeof(Entry));
  t[index].name = copy;
  t[index].item = object;
  (*count)++;
  return true;
}

}  // namespace

FontFace* PdfDocument::acquireFace(const char* name) {
  if (!name) return nullptr;
  int32_t low = 0;
  int32_t i = findName(faces, faceCount, name, &low);
  if (i >= 0) return faces[i].item;
  if (!faceOwner) return nullptr;
  FontFace* face = faceOwner->acquireFontFace(name);
  if (!face) return nullptr;
  if (!insertName(&faces, &faceCount, &faceCapacity, low, name, face)) {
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
Map* lookupMap(GlobalResourcesBase* owner, Entry** table, int32_t* count, int32_t* capacity, const char* name, Get get,
               AddUse addUse) {
  if (!name) return nullptr;
  int32_t low = 0;
  int32_t i = findName(*table, *count, name, &low);
  if (i >= 0) {
    if (owner) addUse(owner, (*table)[i].item);
    return (*table)[i].item;
  }
  if (!owner) return nullptr;
  Map* map = get(owner, name);
  if (!map) return nullptr;
  // Not cached (the table cannot grow): the registry's reference becomes the
  // caller's use.
  if (!insertName(table, count, capacity, low, name, map)) return map;
  addUse(owner, map);
  return map;
}

}  // namespace

CMap* PdfDocument::getCMap(const char* name) {
  return lookupMap<CMapCacheEntry, CMap>(
      cmapOwner, &cmaps, &cmapCount, &cmapCapacity, name,
      [](GlobalResourcesBase* r, const char* n) { return r->getCMap(n); },
      [](GlobalResourcesBase* r, CMap* m) { r->addCMapUse(m); });
}

ToUnicodeMap* PdfDocument::getUnicodeMap(const char* name) {
  return lookupMap<UnicodeMapCacheEntry, ToUnicodeMap>(
      unicodeMapOwner, &unicodeMaps, &unicodeMapCount, &unicodeMapCapacity, name,
      [](GlobalResourcesBase* r, const char* n) { return r->getUnicodeMap(n); },
      [](GlobalResourcesBase* r, ToUnicodeMap* m) { r->addUnicodeMapUse(m); });
}

PdfFontBase* PdfDocument::releaseFont(int32_t objNum) {
  int32_t lo = 0, hi = fontCount - 1;
  while (lo <= hi) {
    int32_t mid = (lo + hi) >> 1;
    if (fonts[mid].objNum == objNum) {
      FontCacheEntry& e = fonts[mid];
      if (--e.useCount > 0) return e.font;
      delete e.font;
      memmove(fonts + mid, fonts + mid + 1, static_cast<size_t>(fontCount - mid - 1) * sizeof(FontCacheEntry));
      fontCount--;
      return nullptr;
    }
    if (objNum < fonts[mid].objNum) hi = mid - 1;
    else lo = mid + 1;
  }
  return nullptr;
}

void PdfDocument::flushFonts() {
  for (int32_t i = 0; i < newFontCount; i++) {
    if (newFonts[i].font) newFonts[i].font->flushEmbedding();
  }
}

void PdfDocument::clearNewFonts() {
  for (int32_t i = 0; i < newFontCount; i++) {
    memFree(newFonts[i].name);
    delete newFonts[i].font;
  }
  memFree(newFonts);
  newFonts = nullptr;
  newFontCount = newFontCapacity = 0;
}

void PdfDocument::clearFaceCache() {
  for (int32_t i = 0; i < faceCount; i++) {
    if (faceOwner) faceOwner->releaseFontFace(faces[i].name);
    memFree(faces[i].name);
  }
  memFree(faces);
  faces = nullptr;
  faceCount = faceCapacity = 0;
}

void PdfDocument::clearCMapCache() {
  for (int32_t i = 0; i < cmapCount; i++) {
    if (cmapOwner && cmaps[i].item) cmapOwner->releaseCMap(cmaps[i].item);
    memFree(cmaps[i].name);
  }
  memFree(cmaps);
  cmaps = nullptr;
  cmapCount = cmapCapacity = 0;
}

void PdfDocument::clearUnicodeMapCache() {
  for (int32_t i = 0; i < unicodeMapCount; i++) {
    if (unicodeMapOwner && unicodeMaps[i].item) unicodeMapOwner->releaseUnicodeMap(unicodeMaps[i].item);
    memFree(unicodeMaps[i].name);
  }
  memFree(unicodeMaps);
  unicodeMaps = nullptr;
  unicodeMapCount = unicodeMapCapacity = 0;
}

}  // namespace vex
