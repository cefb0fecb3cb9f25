// The registry of font files, default fonts, CMaps and the annotation font.
// One global instance lives in the Java binding and every open document gets
// its own copy. This is the part the document core relies on: the copy, the
// per-name lookups with their reference counts, and the registry's mutex. The
// base class is a registry with nothing in it: every lookup answers null.
#pragma once

#include <pthread.h>

namespace vex {

class FontFace;
struct CMap;
struct ToUnicodeMap;

class GlobalResources {
 public:
  GlobalResources() = default;
  GlobalResources(const GlobalResources&) = delete;
  GlobalResources& operator=(const GlobalResources&) = delete;
  virtual ~GlobalResources() = default;

  // A new registry (owned by the caller) holding what this one holds; its
  // mutex is not initialised yet (copyGlobalResources does that).
  virtual GlobalResources* makeCopy() const { return new GlobalResources(); }
  // Releases the font-file list and the CMap store (the destructor's work,
  // run before the caller destroys the mutex and deletes the registry).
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

  pthread_mutex_t mutex;
};

}  // namespace vex
