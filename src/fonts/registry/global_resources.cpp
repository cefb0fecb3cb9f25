/*
 * Owns the font list, the CMap store, the annotation font name and a hold on the CMYK table, and
 * forwards requests to them, answering null or 0 while the part is absent. Fonts are registered in
 * order: fontfileListStart makes an empty list, fontfileListAdd enters the faces of each file, and
 * fontfileListEnd reads their names. Aliases, default fonts and the annotation font are looked up
 * by name, so they come after that. makeCopy rebuilds the settings in a separate object, with its
 * own FreeType library and no faces shared with the source.
 */
#include "fonts/registry/global_resources.h"

#include <cstring>
#include <new>

#include "base/io_stream.h"
#include "fonts/cmap/cmap_store.h"
#include "fonts/face/font_face.h"
#include "fonts/registry/font_file_list.h"
#include "fonts/registry/font_probe_stream.h"
#include "fonts/sfnt/sfnt_file.h"
#include "security/aes.h"

namespace vex {

namespace {

bool copyText(MemBlock<char>* dest, const char* text) {
  const size_t n = std::strlen(text);
  if (!dest->allocate(n + 1)) return false;
  std::memcpy(dest->get(), text, n + 1);
  return true;
}

// Registers the names of one face of a font file, the records from the last
// to the first; a name ending in " Regular" is also registered without it.
void harvestNames(FontFileList* list, const char* path, int32_t faceIndex) {
  FontProbeStream file(path);
  if (!file.isOpen()) return;
  SfntFile sfnt;
  initSfntFile(&sfnt);
  (void)openSfntFile(&sfnt, &file);
  NameTable table;
  if (readNameTable(&sfnt, faceIndex, &table) == Status::ok) {
    // addName keeps the first entry for a name, so when records repeat a name, the one with the
    // highest index decides its listed value.
    for (int32_t k = table.count - 1; k >= 0; --k) {
      char text[512];
      int32_t listed = 0;
      if (readNameString(&sfnt, k, text, 511, faceIndex, &table, &listed) != 0 || text[0] == 0) continue;
      (void)list->addName(text, path, faceIndex, listed);
      const size_t n = std::strlen(text);
      // The suffix has 8 characters, so a length of at least 9 leaves some text. "Foo Regular" has
      // 11, is cut at index 3 and becomes "Foo".
      if (n >= 9 && std::strcmp(text + n - 8, " Regular") == 0) {
        text[n - 8] = 0;
        (void)list->addName(text, path, faceIndex, listed);
      }
    }
  }
  // The SfntFile is cleared while the stream it was opened on still exists.
  clearSfntFile(&sfnt);
}

}  // namespace

GlobalResources::GlobalResources() { aesInitTables(); }

GlobalResources::~GlobalResources() { destroy(); }

// Pointers are reset after deletion, so the destructor can run this again after an explicit call.
void GlobalResources::destroy() {
  delete cmaps;
  cmaps = nullptr;
  delete fonts;
  fonts = nullptr;
  annotFont_.reset();
  cmykTable_.releaseAll();
}

GlobalResourcesBase* GlobalResources::makeCopy() const {
  GlobalResources* copy = new (std::nothrow) GlobalResources();
  if (copy == nullptr) return nullptr;
  copy->cmaps = new (std::nothrow) CMapStore();
  // The copy opens the map files again from their paths instead of sharing the source's store. If
  // a store cannot be allocated, the copy is still returned with that part null.
  if (copy->cmaps != nullptr && cmaps != nullptr) copy->cmaps->openFiles(cmaps->cmapsPath(), cmaps->umapsPath());
  copy->fonts = new (std::nothrow) FontFileList();
  if (copy->fonts != nullptr) {
    (void)copy->fonts->init();
    // A copy that could not take every entry is left empty rather than half made.
    if (fonts != nullptr && copy->fonts->copyFrom(*fonts) != Status::ok) (void)copy->fonts->init();
  }
  if (annotFont_) (void)copyText(&copy->annotFont_, annotFont_.get());
  // A document's copy holds a use of the CMYK table only when one is loaded
  // now; it gives back exactly what it took.
  copy->cmykTable_.takeIfLoaded();
  return copy;
}

FontFace* GlobalResources::acquireFontFace(const char* name) {
  return fonts != nullptr ? fonts->acquireFace(name) : nullptr;
}

void GlobalResources::releaseFontFace(const char* name) {
  if (fonts != nullptr) fonts->releaseFace(name);
}

CMap* GlobalResources::getCMap(const char* name) { return cmaps != nullptr ? cmaps->acquireCMap(name) : nullptr; }

void GlobalResources::releaseCMap(CMap* map) {
  if (cmaps != nullptr) cmaps->releaseCMap(map);
}

ToUnicodeMap* GlobalResources::getUnicodeMap(const char* name) {
  return cmaps != nullptr ? cmaps->acquireUnicodeMap(name) : nullptr;
}

void GlobalResources::releaseUnicodeMap(ToUnicodeMap* map) {
  if (cmaps != nullptr) cmaps->releaseUnicodeMap(map);
}

void GlobalResources::addCMapUse(CMap* map) {
  // Raises the count without going through the store; each added use is given back by releaseCMap.
  if (map != nullptr) map->refCount++;
}

void GlobalResources::addUnicodeMapUse(ToUnicodeMap* map) {
  if (map != nullptr) map->refCount++;
}

void GlobalResources::setCMapsPath(const char* cmapsPath, const char* umapsPath) {
  // The old store is deleted before the new one is made, so a failed allocation leaves no store at
  // all.
  delete cmaps;
  cmaps = new (std::nothrow) CMapStore();
  if (cmaps != nullptr) cmaps->openFiles(cmapsPath, umapsPath);
}

int32_t GlobalResources::setCmykTableFile(const char* path) { return isOk(cmykTable_.load(path)) ? 1 : 0; }

int32_t GlobalResources::fontfileListStart() {
  // Restarting drops the earlier list with its names, defaults and open faces. The result is -1
  // when memory runs out, otherwise FreeType's code, where 0 means success.
  delete fonts;
  fonts = new (std::nothrow) FontFileList();
  if (fonts == nullptr) return -1;
  return fonts->init();
}

void GlobalResources::fontfileListAdd(const char* path) {
  if (fonts == nullptr || path == nullptr) return;
  FontProbeStream file(path);
  if (!file.isOpen()) return;
  SfntFile sfnt;
  initSfntFile(&sfnt);
  (void)openSfntFile(&sfnt, &file);
  // The count is read before the SfntFile is cleared. A file with three faces is entered as 2, 1,
  // 0, and addFile sorts them; names wait for fontfileListEnd.
  const int32_t n = sfntFaceCount(&sfnt);
  clearSfntFile(&sfnt);
  for (int32_t i = n - 1; i >= 0; --i) (void)fonts->addFile(path, i);
}

void GlobalResources::fontfileListEnd() {
  if (fonts == nullptr) return;
  // Since the first registration of a name wins, walking backwards favours the later file: if
  // a.ttf and b.ttf both carry a name, it refers to b.ttf.
  for (int32_t i = fonts->files.size() - 1; i >= 0; --i) {
    // The path is copied: registering names never adds files here, but the
    // entry's text must not be read while the array could change.
    MemBlock<char> path;
    if (!copyText(&path, fonts->files[i].path.get())) continue;
    harvestNames(fonts, path.get(), fonts->files[i].faceIndex);
  }
}

int32_t GlobalResources::fontfileMapping(const char* alias, const char* existing) {
  if (alias == nullptr || existing == nullptr || alias[0] == 0 || existing[0] == 0 || fonts == nullptr) return 0;
  int32_t i = 0;
  if (!fonts->findName(existing, &i)) return 0;
  const FontFileEntry* f = fonts->fileOf(fonts->names[i]);
  if (f->faceIndex < 0 || f->path.get()[0] == 0) return 0;
  // The path is copied because addName may insert into the array that f points into.
  MemBlock<char> path;
  if (!copyText(&path, f->path.get())) return 0;
  // The file entry already exists, so only a name is added, unlisted. An alias that is already
  // registered keeps its old file, and the call still returns 1.
  return fonts->addName(alias, path.get(), f->faceIndex, 0) >= 0 ? 1 : 0;
}

int32_t GlobalResources::setAnnotFont(const char* name) {
  int32_t i = 0;
  if (name == nullptr || fonts == nullptr || !fonts->findName(name, &i)) return 0;
  if (fonts->fileOf(fonts->names[i])->faceIndex < 0) return 0;
  // Only the name is stored; no face is opened here.
  return copyText(&annotFont_, name) ? 1 : 0;
}

int32_t GlobalResources::setDefaultFont(const char* ordering, const char* name, int32_t fixed) {
  return fonts != nullptr ? fonts->setDefaultFont(ordering, name, fixed) : 0;
}

int32_t GlobalResources::getFaceCount() const { return fonts != nullptr ? fonts->names.size() : 0; }

const char* GlobalResources::getFaceName(int32_t i) const {
  // The index runs over all names, aliases included, so null can occur between listed names.
  // Callers counting up to getFaceCount should skip it, not stop there.
  if (fonts == nullptr || i < 0 || i >= fonts->names.size() || !fonts->names[i].listed) return nullptr;
  return fonts->names[i].name.get();
}

FontFace* GlobalResources::openFontFile(const char* path, int32_t faceIndex) {
  return fonts != nullptr ? fonts->openFileFace(path, faceIndex) : nullptr;
}

FontFace* GlobalResources::openFontMemory(const uint8_t* bytes, int32_t size) {
  return fonts != nullptr ? fonts->openMemoryFace(bytes, size) : nullptr;
}

// Deletes regardless of the use count, so it suits faces from openFontFile and openFontMemory. A
// face from acquireFontFace is still held by its file entry and goes back through releaseFontFace.
void GlobalResources::freeFontFace(FontFace* face) { delete face; }

void GlobalResources::findFontFile(const char* name, char* outPath, int32_t outSize, int32_t* outIndex) const {
  if (outSize > 0) outPath[0] = 0;
  *outIndex = -1;
  int32_t i = 0;
  if (fonts == nullptr || name == nullptr || !fonts->findName(name, &i)) return;
  const FontFileEntry* f = fonts->fileOf(fonts->names[i]);
  const size_t n = std::strlen(f->path.get());
  // The terminator must fit too: a path of 10 characters needs outSize 11. A path that does not
  // fit is not truncated; the text stays empty and the index -1.
  if (outSize <= 0 || n + 1 > static_cast<size_t>(outSize)) return;
  std::memcpy(outPath, f->path.get(), n + 1);
  *outIndex = f->faceIndex;
}

FontFace* GlobalResources::defaultFont(const char* ordering, int32_t fixed) const {
  // Although this method is const, the call can open a face and fill the slot in the list.
  return fonts != nullptr ? fonts->defaultFontFor(ordering, fixed) : nullptr;
}

}  // namespace vex
