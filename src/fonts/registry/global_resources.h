// The global resource registry: the font files and face names the
// host installs, the default faces, the CMap store and the annotation font.
// One instance takes the host's settings; every open document works on its
// own copy (makeCopy), with its own FreeType library and CMap store, so that
// later settings do not reach documents already open.
#pragma once

#include <cstdint>

#include "base/mem_block.h"
#include "color/spaces/cmyk_table.h"
#include "document/services/resource_registry.h"

namespace vex {

class CMapStore;
class FontFileList;

class GlobalResources : public GlobalResourcesBase {
 public:
  GlobalResources();
  ~GlobalResources() override;

  // What documents use (GlobalResourcesBase).
  GlobalResourcesBase* makeCopy() const override;
  void destroy() override;
  FontFace* acquireFontFace(const char* name) override;
  void releaseFontFace(const char* name) override;
  CMap* getCMap(const char* name) override;
  void releaseCMap(CMap* map) override;
  ToUnicodeMap* getUnicodeMap(const char* name) override;
  void releaseUnicodeMap(ToUnicodeMap* map) override;
  void addCMapUse(CMap* map) override;
  void addUnicodeMapUse(ToUnicodeMap* map) override;

  // The host's settings.
  // Replaces the CMap store by one over the two resource files.
  void setCMapsPath(const char* cmapsPath, const char* umapsPath);
  // Loads the CMYK table DeviceCMYK converts through (a second call only
  // adds a use): 1 when it is loaded, 0 when the file is missing or not a
  // table.
  int32_t setCmykTableFile(const char* path);
  // A new empty font-file list (the old one and its faces go); FreeType's
  // error code.
  int32_t fontfileListStart();
  // Registers every face of one font file (no names yet).
  void fontfileListAdd(const char* path);
  // Reads the face names of every registered file.
  void fontfileListEnd();
  // Registers alias (hidden) for the file and face of the registered name
  // existing; 0 when either is missing or existing is unknown.
  int32_t fontfileMapping(const char* alias, const char* existing);
  int32_t setAnnotFont(const char* name);
  int32_t setDefaultFont(const char* ordering, const char* name, int32_t fixed);
  int32_t getFaceCount() const;
  // The name of entry i when it is listed, else null (also out of range).
  const char* getFaceName(int32_t i) const;

  // What the fonts of a document use.
  FontFace* openFontFile(const char* path, int32_t faceIndex) override;
  FontFace* openFontMemory(const uint8_t* bytes, int32_t size) override;
  void freeFontFace(FontFace* face) override;
  void findFontFile(const char* name, char* outPath, int32_t outSize, int32_t* outIndex) const override;
  FontFace* defaultFont(const char* ordering, int32_t fixed) const override;
  const char* annotFontName() const override { return annotFont_.get(); }

  CMapStore* cmaps = nullptr;    // owned
  FontFileList* fonts = nullptr;  // owned

 private:
  MemBlock<char> annotFont_;
  CmykTableUse cmykTable_;  // the uses of the CMYK table this registry took
};

}  // namespace vex
