// The part of the global resource registry (font files, default fonts, CMaps,
// the annotation font) that the document core relies on: each open document
// gets its own copy, and looks faces, CMaps and Unicode maps up by name with
// counted uses. The fonts derive their GlobalResources from this base; the
// base itself is a registry with nothing in it (every lookup answers null).
#pragma once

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

  // Raise a map's own use count by one (the count belongs to the caller of
  // the document's lookup).
  virtual void addCMapUse(CMap* map) { (void)map; }
  virtual void addUnicodeMapUse(ToUnicodeMap* map) { (void)map; }
};

}  // namespace vex
