// The part of the global resource registry (font files, default fonts, CMaps,
// the annotation font) that the document core relies on: each open document
// gets its own copy, and looks faces, CMaps and Unicode maps up by name with
// counted uses. The fonts derive their GlobalResources from this base; the
// base itself is a registry with nothing in it (every lookup answers null).
#pragma once

#include <cstdint>

namespace vex {

class FontFace;
struct CMap;
struct ToUnicodeMap;

class GlobalResourcesBase {
 public:
  GlobalResourcesBase() = default;
  GlobalResourcesBase(const GlobalResourcesBase&) = delete;
  GlobalResourcesBase& operator=(const GlobalResourcesBase&) = delete;
  virtual ~GlobalResourcesBase() = default;

  // A new registry (owned by the caller, ready for use) holding what this
  // one holds.
  virtual GlobalResourcesBase* makeCopy() const { return new GlobalResourcesBase(); }
  // Releases the font-file list and the CMap store (run before the owner
  // deletes the copy).
  virtual void destroy() {}
  // The face name generated annotation and widget text is set in (none when
  // the application set none).
  virtual const char* annotFontName() const { return nullptr; }

  // The registered face of that name, opened on first use and counted; null
  // for an unknown name.
  virtual FontFace* acquireFontFace(const char* name) {
    (void)name;
    return nullptr;
  }
  virtual void releaseFontFace(const char* name) { (void)name; }

  // A built-in CMap or Unicode map from the CMap store, counted, or null.
  virtual CMap* getCMap(const char* name) {
    (void)name;
    return nullptr;
  }
  virtual void releaseCMap(CMap* map) { (void)map; }
  virtual ToUnicodeMap* getUnicodeMap(const char* name) {
    (void)name;
    return nullptr;
  }
  virtual void releaseUnicodeMap(ToUnicodeMap* map) { (void)map; }

  // Faces outside the registered names, owned by the caller, who gives them
  // back with freeFontFace: a font file's face, a font program's face (the
  // bytes stay the caller's and must outlive the face). Null when no face
  // object can be made; a face FreeType could not open has no FreeType face.
  virtual FontFace* openFontFile(const char* path, int32_t faceIndex) {
    (void)path, (void)faceIndex;
    return nullptr;
  }
  virtual FontFace* openFontMemory(const uint8_t* bytes, int32_t size) {
    (void)bytes, (void)size;
    return nullptr;
  }
  virtual void freeFontFace(FontFace* face) { (void)face; }
  // The file and face index of a registered name: the path when it fits in
  // outSize bytes with its NUL, else "" and -1 (also for an unknown name).
  virtual void findFontFile(const char* name, char* outPath, int32_t outSize, int32_t* outIndex) const {
    (void)name;
    if (outSize > 0) outPath[0] = 0;
    *outIndex = -1;
  }
  // The default face of a CJK ordering ("" or null: the general one),
  // proportional or fixed pitch; null when none is set.
  virtual FontFace* defaultFont(const char* ordering, int32_t fixed) const {
    (void)ordering, (void)fixed;
    return nullptr;
  }

  // Raise a map's own use count by one (the count belongs to the caller of
  // the document's lookup).
  virtual void addCMapUse(CMap* map) { (void)map; }
  virtual void addUnicodeMapUse(ToUnicodeMap* map) { (void)map; }
};

}  // namespace vex
