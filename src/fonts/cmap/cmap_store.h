// The predefined CMaps and CID-to-Unicode maps that PDF files name instead
// of embedding, read on demand from two little-endian resource files (made
// by tools/cmaps from poppler-data), shared by reference count, with their
// usecmap parents followed by name.
#pragma once

#include <cstdint>

#include "base/io_stream.h"
#include "base/mem_block.h"
#include "fonts/cmap/cmap.h"
#include "fonts/cmap/to_unicode_map.h"

namespace vex {

constexpr int32_t kCMapSlotCount = 59;
constexpr int32_t kUnicodeMapSlotCount = 16;

// The slot names, in file order.
extern const char* const kCMapSlotNames[kCMapSlotCount];
extern const char* const kUnicodeMapSlotNames[kUnicodeMapSlotCount];

// The name of the built-in Unicode map (by CID) of the character collection
// a stored CMap belongs to ("Adobe-GB1-UCS2" for GBK-EUC-H), or null for a
// name that is no stored CMap.
const char* cmapCollectionUnicodeMap(const char* cmapName);

// Record layouts of the two files (little-endian, absolute offsets after a
// header of one u32 per slot).
constexpr int32_t kStoredRecordHeader = 64;
constexpr int32_t kStoredParentName = 56;

class CMapStore {
 public:
  struct CMapSlot {
    char name[64];
    CMap* map;
    bool loading;  // set while the record and its parent are read
  };
  struct UnicodeSlot {
    char name[64];
    ToUnicodeMap* map;
    bool loading;
  };

  CMapStore() { init(); }
  ~CMapStore() { destroy(); }
  CMapStore(const CMapStore&) = delete;
  CMapStore& operator=(const CMapStore&) = delete;

  void init();
  // Once: opens the two files (a null path or one that does not open leaves
  // that file absent) and reads their offset headers.
  void openFiles(const char* cmapsPath, const char* umapsPath);
  // A counted map by name, or null (unknown name, absent file, record that
  // does not fit in the file).
  CMap* acquireCMap(const char* name);
  ToUnicodeMap* acquireUnicodeMap(const char* name);
  // One use less; at zero the parent is released, the map freed and its
  // slot cleared. Maps from elsewhere (parsed from a PDF) are freed the same
  // way without touching a slot.
  void releaseCMap(CMap* map);
  void releaseUnicodeMap(ToUnicodeMap* map);
  void destroy();

  const char* cmapsPath() const { return cmapsPath_.get(); }
  const char* umapsPath() const { return umapsPath_.get(); }

  CMapSlot cmapSlots[kCMapSlotCount];
  UnicodeSlot unicodeSlots[kUnicodeMapSlotCount];
  int32_t opened = 0;
  uint32_t cmapOffsets[kCMapSlotCount];
  uint32_t umapOffsets[kUnicodeMapSlotCount];

 private:
  CMap* acquireCMapAt(const char* name, int32_t depth);
  ToUnicodeMap* acquireUnicodeMapAt(const char* name, int32_t depth);

  MemBlock<char> cmapsPath_;
  MemBlock<char> umapsPath_;
  FileStream* cmapFile_ = nullptr;
  FileStream* umapFile_ = nullptr;
};

// Read one record at the stream's current position into a fresh map; false
// when the record does not fit in the stream (the map then holds nothing).
bool readStoredCMap(CMap* cmap, IoStream* file);
bool readStoredUnicodeMap(ToUnicodeMap* map, IoStream* file);

}  // namespace vex
