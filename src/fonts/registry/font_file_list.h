// The registry of font files proper: a FreeType library, the sorted font
// files (path and face index, with the face once opened), the sorted face
// names that refer to them, and the ten default faces (general and per CJK
// ordering, proportional and fixed pitch). Names, paths and orderings
// compare without regard to ASCII letter case; texts are kept at full
// length, and a name refers to its file by index, kept right when files are
// inserted before it.
#pragma once

#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "base/grow_array.h"
#include "base/mem_block.h"
#include "base/status.h"

namespace vex {

class FontFace;

struct FontFileEntry {
  int32_t faceIndex = 0;
  MemBlock<char> path;
  FontFace* face = nullptr;  // opened on first use, owned
};

struct FaceNameEntry {
  MemBlock<char> name;
  int32_t listed = 0;  // 1: shown by getFaceName
  int32_t file = 0;    // index into the file entries
};

// Default slots, in order.
enum DefaultFaceSlot : int32_t {
  kDefaultProportional,
  kDefaultFixed,
  kDefaultProportionalGB1,
  kDefaultProportionalCNS1,
  kDefaultProportionalJapan1,
  kDefaultProportionalKorea1,
  kDefaultFixedGB1,
  kDefaultFixedCNS1,
  kDefaultFixedJapan1,
  kDefaultFixedKorea1,
  kDefaultSlotCount
};

class FontFileList {
 public:
  FontFileList() = default;
  ~FontFileList() { destroy(); }
  FontFileList(const FontFileList&) = delete;
  FontFileList& operator=(const FontFileList&) = delete;

  // Empty lists and a new FreeType library; FreeType's error code.
  int32_t init();
  // The index of the (path, face index) entry, added when absent; -1 when
  // the entry cannot be added.
  int32_t addFile(const char* path, int32_t faceIndex);
  // The index of the name; a name already registered keeps its file and
  // listing. -1 when it cannot be added.
  int32_t addName(const char* name, const char* path, int32_t faceIndex, int32_t listed);
  // true and the index when registered; false and the insertion point.
  bool findName(const char* name, int32_t* index) const;
  // The face of a registered name, opened on first use, counted.
  FontFace* acquireFace(const char* name);
  void releaseFace(const char* name);
  // Faces outside the arrays, owned by the caller (freeFace closes them).
  FontFace* openFileFace(const char* path, int32_t faceIndex);
  FontFace* openMemoryFace(const uint8_t* bytes, int32_t size);
  void freeFace(FontFace* face);
  // 1 when the name is registered (its file is opened on the slot's first
  // use), 0 when not.
  int32_t setDefaultFont(const char* ordering, const char* name, int32_t fixed);
  // The slot's face, opened and counted on first use.
  FontFace* defaultFontFor(const char* ordering, int32_t fixed);
  // Fills an initialised empty list with the source's files and names; the
  // default faces open again in this list's library when first asked for.
  Status copyFrom(const FontFileList& source);
  void destroy();

  const FontFileEntry* fileOf(const FaceNameEntry& n) const { return &files[n.file]; }

  GrowArray<FaceNameEntry> names;
  GrowArray<FontFileEntry> files;
  FT_Library library = nullptr;
  // Per default slot: the file entry it names (-1: unset) and its face once
  // opened (holding one use).
  int32_t defaultFiles[kDefaultSlotCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  FontFace* defaults[kDefaultSlotCount] = {};

 private:
  // One use of a file's face given back; the face closes at the last.
  void releaseFileFace(FontFileEntry* entry);
  // The entry's face, opened on first use, with one more use counted.
  FontFace* acquireFileFace(FontFileEntry* entry);
  FontFace* defaultSlotFace(int32_t slot);
  void releaseFileFaceOf(FontFace* face);
};

}  // namespace vex
