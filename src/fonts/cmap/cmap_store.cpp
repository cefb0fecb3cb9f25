/*
 * Loads predefined CMaps and Unicode maps on demand from two resource files and shares them by
 * reference count. init() names the slots, openFiles() reads each file's table of record offsets,
 * and an acquire call finds the slot by name, then returns the map held there or reads its record
 * and, recursively, its parent's. Every successful acquire must be matched by a release; the last
 * one deletes the map, empties its slot and gives back the use of its parent. destroy() drops
 * everything whatever the counts say.
 */
#include "fonts/cmap/cmap_store.h"

#include <cstring>
#include <cstdio>
#include <new>

#include "base/regular_file.h"

namespace vex {

// The order is part of the file format: index i is both the slot and the entry in the resource
// file's offset header. cmapCollectionUnicodeMap() also derives the collection from it, so a name
// cannot be moved or inserted alone.
const char* const kCMapSlotNames[kCMapSlotCount] = {
    "GB-EUC-H",       "GB-EUC-V",         "GBpc-EUC-H",       "GBpc-EUC-V",       "GBK-EUC-H",      "GBK-EUC-V",
    "GBKp-EUC-H",     "GBKp-EUC-V",       "GBK2K-H",          "GBK2K-V",          "UniGB-UCS2-H",   "UniGB-UCS2-V",
    "UniGB-UTF16-H",  "UniGB-UTF16-V",    "B5pc-H",           "B5pc-V",           "HKscs-B5-H",     "HKscs-B5-V",
    "ETen-B5-H",      "ETen-B5-V",        "ETenms-B5-H",      "ETenms-B5-V",      "CNS-EUC-H",      "CNS-EUC-V",
    "UniCNS-UCS2-H",  "UniCNS-UCS2-V",    "UniCNS-UTF16-H",   "UniCNS-UTF16-V",   "83pv-RKSJ-H",    "90ms-RKSJ-H",
    "90ms-RKSJ-V",    "90msp-RKSJ-H",     "90msp-RKSJ-V",     "90pv-RKSJ-H",      "Add-RKSJ-H",     "Add-RKSJ-V",
    "EUC-H",          "EUC-V",            "Ext-RKSJ-H",       "Ext-RKSJ-V",       "H",              "V",
    "UniJIS-UCS2-H",  "UniJIS-UCS2-V",    "UniJIS-UCS2-HW-H", "UniJIS-UCS2-HW-V", "UniJIS-UTF16-H", "UniJIS-UTF16-V",
    "KSC-EUC-H",      "KSC-EUC-V",        "KSCms-UHC-H",      "KSCms-UHC-V",      "KSCms-UHC-HW-H", "KSCms-UHC-HW-V",
    "KSCpc-EUC-H",    "UniKS-UCS2-H",     "UniKS-UCS2-V",     "UniKS-UTF16-H",    "UniKS-UTF16-V",
};

// As above, the index selects the entry in the offset header of the Unicode map file.
const char* const kUnicodeMapSlotNames[kUnicodeMapSlotCount] = {
    "Adobe-GB1-UCS2",    "GBK-EUC-UCS2",   "GBpc-EUC-UCS2",  "GBpc-EUC-UCS2C",
    "Adobe-CNS1-UCS2",   "B5pc-UCS2",      "B5pc-UCS2C",     "ETen-B5-UCS2",
    "90ms-RKSJ-UCS2",    "90pv-RKSJ-UCS2", "90pv-RKSJ-UCS2C", "Adobe-Japan1-UCS2",
    "Adobe-Korea1-UCS2", "KSCms-UHC-UCS2", "KSCpc-EUC-UCS2", "KSCpc-EUC-UCS2C",
};

const char* cmapCollectionUnicodeMap(const char* cmapName) {
  if (cmapName == nullptr) return nullptr;
  // The slots hold the collections in turn: GB1, CNS1, Japan1, Korea1.
  static_assert(kCMapSlotCount == 59, "the collections' slot ranges below follow the slot list");
  // "H" stands at index 40, past the 14 GB1 and 14 CNS1 names and below 48, so it yields
  // "Adobe-Japan1-UCS2".
  for (int32_t i = 0; i < kCMapSlotCount; ++i) {
    if (std::strcmp(kCMapSlotNames[i], cmapName) != 0) continue;
    if (i < 14) return "Adobe-GB1-UCS2";
    if (i < 28) return "Adobe-CNS1-UCS2";
    if (i < 48) return "Adobe-Japan1-UCS2";
    return "Adobe-Korea1-UCS2";
  }
  return nullptr;
}

namespace {

// Built from single bytes, so the result depends on neither the host's byte order nor the
// alignment of p.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
  return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// A short read counts as failure; a length of zero succeeds without touching the file.
bool readExact(IoStream* f, void* dest, int64_t n) { return n == 0 || f->read(dest, n) == n; }

// Opens one resource file and reads its offset header (zeros when absent).
void openResource(const char* path, MemBlock<char>* keptPath, FileStream** file, uint32_t* offsets, int32_t count) {
  // Cleared before anything can fail: an offset of 0 is what tells the acquire functions that a
  // slot has no record.
  std::memset(offsets, 0, sizeof(uint32_t) * static_cast<size_t>(count));
  if (path == nullptr) return;
  const size_t n = std::strlen(path);
  // A failed copy does not stop the open below, which uses the caller's path.
  if (keptPath->allocate(n + 1)) std::memcpy(keptPath->get(), path, n + 1);
  // A pipe's open would wait for a writer for good: only regular files.
  if (!isRegularFile(path)) return;
  FileStream* f = new (std::nothrow) FileStream(path, 1);
  if (f == nullptr) return;
  // count must not exceed kCMapSlotCount, which sizes this array.
  uint8_t header[4 * kCMapSlotCount];
  // The stream object can exist without an open file, hence the test of f->file. Offsets are
  // filled in only after the whole header was read, so a truncated file leaves them all zero.
  if (f->file == nullptr || !readExact(f, header, 4 * count)) {
    delete f;
    return;
  }
  for (int32_t i = 0; i < count; ++i) offsets[i] = le32(header + 4 * i);
  *file = f;
}

// The record's header fields and the byte size of its arrays, checked
// against what is left of the file.
struct RecordHeader {
  // What each word means depends on the kind of record; the two readStored functions assign them
  // differently.
  uint16_t words[4];
  char parent[kStoredParentName + 1];
};

// Checking the announced size first rejects a damaged record before memory is allocated for its
// arrays. A CMap record with 1 code-space range, 10 single codes and 20 CID ranges needs 12 + 80 +
// 240 = 332 more bytes.
bool readRecordHeader(IoStream* file, RecordHeader* h, int64_t arrayBytes(const RecordHeader&)) {
  uint8_t raw[kStoredRecordHeader];
  if (!readExact(file, raw, kStoredRecordHeader)) return false;
  for (int i = 0; i < 4; ++i) h->words[i] = le16(raw + 2 * i);
  std::memcpy(h->parent, raw + 8, kStoredParentName);
  // The stored field may fill its full width without a NUL, so one is added here.
  h->parent[kStoredParentName] = 0;
  const int64_t left = file->getSize() - file->tell();
  return arrayBytes(*h) <= left;
}

bool readCodeSpace(IoStream* file, uint32_t count, MemBlock<CodeSpaceRange>* ranges, int32_t* n) {
  *n = 0;
  if (count == 0) return true;
  MemBlock<uint8_t> raw;
  // count comes from a 16-bit word, so the product is at most 65535 * 12 = 786420 and cannot
  // overflow.
  if (!raw.allocate(count * 12u) || !ranges->allocate(count) || !readExact(file, raw.get(), count * 12)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = raw.get() + 12 * i;
    (*ranges)[i] = CodeSpaceRange{le32(p), le32(p + 4), static_cast<int32_t>(le32(p + 8))};
  }
  *n = static_cast<int32_t>(count);
  return true;
}

// count entries of `size` bytes, each handed to take(bytes).
template <typename Take>
bool readEntries(IoStream* file, uint32_t count, uint32_t size, Take take) {
  if (count == 0) return true;
  MemBlock<uint8_t> raw;
  if (!raw.allocate(static_cast<size_t>(count) * size) || !readExact(file, raw.get(), static_cast<int64_t>(count) * size)) {
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    // A false from take, such as a failed append, ends the reading and fails the whole record.
    if (!take(raw.get() + static_cast<size_t>(i) * size)) return false;
  }
  return true;
}

template <typename Slot>
int32_t findSlot(Slot* slots, int32_t count, const char* name) {
  if (name == nullptr) return -1;
  for (int32_t i = count - 1; i >= 0; --i) {
    if (std::strcmp(slots[i].name, name) == 0) return i;
  }
  return -1;
}

// Rounds up to a multiple of 4: 5 becomes 8, while 0 and 8 stay as they are.
uint32_t roundUp4(uint32_t n) { return (n + 3u) & ~3u; }

}  // namespace

// Words: writing mode, code-space ranges, single codes, CID ranges. The arrays follow the header
// in that same order, so the reads below cannot be swapped. Entries are appended as stored,
// without sorting; the file must already hold them in the ascending order that the binary searches
// of CMap rely on.
bool readStoredCMap(CMap* cmap, IoStream* file) {
  RecordHeader h;
  if (!readRecordHeader(file, &h, [](const RecordHeader& r) {
        return static_cast<int64_t>(12 * r.words[1] + 8 * r.words[2] + 12 * r.words[3]);
      })) {
    return false;
  }
  cmap->wMode = h.words[0];
  std::memcpy(cmap->parentName, h.parent, sizeof h.parent);
  if (!readCodeSpace(file, h.words[1], &cmap->codeSpaceRanges, &cmap->codeSpaceCount) ||
      !cmap->singleCodes.reserve(roundUp4(h.words[2])) || !cmap->cidRanges.reserve(roundUp4(h.words[3]))) {
    cmap->clearTables();
    return false;
  }
  const bool ok = readEntries(file, h.words[2], 8, [&](const uint8_t* p) {
    // The entry's bytes field keeps its default 0, so it matches a code of any length; the same
    // holds for the ranges below.
    return cmap->singleCodes.append(SingleCid{le32(p), static_cast<int32_t>(le32(p + 4))});
  }) && readEntries(file, h.words[3], 12, [&](const uint8_t* p) {
    return cmap->cidRanges.append(CidRange{le32(p), le32(p + 4), static_cast<int32_t>(le32(p + 8))});
  });
  if (!ok) cmap->clearTables();
  return ok;
}

// Here the counts start at word 0, because this record has no writing mode: code-space ranges,
// singles, ranges. Word 3 is not used.
bool readStoredUnicodeMap(ToUnicodeMap* map, IoStream* file) {
  RecordHeader h;
  if (!readRecordHeader(file, &h, [](const RecordHeader& r) {
        return static_cast<int64_t>(12 * r.words[0] + 8 * r.words[1] + 12 * r.words[2]);
      })) {
    return false;
  }
  std::memcpy(map->parentName, h.parent, sizeof h.parent);
  if (!readCodeSpace(file, h.words[0], &map->codeSpaceRanges, &map->codeSpaceCount) ||
      !map->singles.reserve(roundUp4(h.words[1])) || !map->ranges.reserve(roundUp4(h.words[2]))) {
    map->clear();
    return false;
  }
  const bool ok = readEntries(file, h.words[1], 8, [&](const uint8_t* p) {
    UnicodeSingle s;
    s.code = le32(p);
    // The four bytes after the code are two separate 16-bit units, not one 32-bit value.
    s.text[0] = le16(p + 4);
    s.text[1] = le16(p + 6);
    return map->singles.append(s);
  }) && readEntries(file, h.words[2], 12, [&](const uint8_t* p) {
    return map->ranges.append(UnicodeRange{le32(p), le32(p + 4), le32(p + 8)});
  });
  if (!ok) map->clear();
  return ok;
}

// Overwrites the slot pointers without deleting the maps behind them, so it belongs before the
// first acquire or after destroy().
void CMapStore::init() {
  for (int32_t i = 0; i < kCMapSlotCount; ++i) {
    std::snprintf(cmapSlots[i].name, sizeof cmapSlots[i].name, "%s", kCMapSlotNames[i]);
    cmapSlots[i].map = nullptr;
    cmapSlots[i].loading = false;
    cmapOffsets[i] = 0;
  }
  for (int32_t i = 0; i < kUnicodeMapSlotCount; ++i) {
    std::snprintf(unicodeSlots[i].name, sizeof unicodeSlots[i].name, "%s", kUnicodeMapSlotNames[i]);
    unicodeSlots[i].map = nullptr;
    unicodeSlots[i].loading = false;
    umapOffsets[i] = 0;
  }
  opened = 0;
}

void CMapStore::openFiles(const char* cmapsPath, const char* umapsPath) {
  if (opened) return;
  openResource(cmapsPath, &cmapsPath_, &cmapFile_, cmapOffsets, kCMapSlotCount);
  openResource(umapsPath, &umapsPath_, &umapFile_, umapOffsets, kUnicodeMapSlotCount);
  // Set even if neither file could be opened, so later calls do not try again until destroy()
  // resets it.
  opened = 1;
}

CMap* CMapStore::acquireCMap(const char* name) { return acquireCMapAt(name, 0); }
ToUnicodeMap* CMapStore::acquireUnicodeMap(const char* name) { return acquireUnicodeMapAt(name, 0); }

// A parent whose slot is still loading closes a cycle and is not taken;
// neither is one past the depth cap.
CMap* CMapStore::acquireCMapAt(const char* name, int32_t depth) {
  const int32_t i = findSlot(cmapSlots, kCMapSlotCount, name);
  if (i < 0 || cmapSlots[i].loading) return nullptr;
  CMapSlot& slot = cmapSlots[i];
  if (slot.map != nullptr) {
    // Each caller gets a use of its own and must release it.
    slot.map->refCount++;
    return slot.map;
  }
  // Offset 0 would be the header itself, so it can stand for "no record". The depth test comes
  // after the slot test and therefore limits only loads from the file.
  if (cmapFile_ == nullptr || cmapOffsets[i] == 0 || depth >= kMaxCMapDepth) return nullptr;
  CMap* map = new (std::nothrow) CMap();
  if (map == nullptr) return nullptr;
  map->init();
  if (!cmapFile_->seek(SEEK_FROM_START, cmapOffsets[i]) || !readStoredCMap(map, cmapFile_)) {
    delete map;
    return nullptr;
  }
  // The slot's name is the map's own (its collection is found by it).
  std::snprintf(map->name, sizeof map->name, "%s", kCMapSlotNames[i]);
  // The count of 1 set by init() is the use handed to the caller; the slot itself holds none.
  slot.map = map;
  if (map->parentName[0] != 0) {
    // If A names B as parent and B names A, loading A loads B, whose request for A finds this flag
    // set and gets null. B then stays without a parent, and the recursion ends.
    slot.loading = true;
    // Runs only after this map's record is complete, because loading the parent moves the position
    // of the shared file. A parent that cannot be loaded leaves null here, and the map is still
    // returned.
    map->parent = acquireCMapAt(map->parentName, depth + 1);
    slot.loading = false;
  }
  return map;
}

// Follows the same steps as acquireCMapAt() on the second file and its own slots; only the copy of
// the slot name into the map is absent.
ToUnicodeMap* CMapStore::acquireUnicodeMapAt(const char* name, int32_t depth) {
  const int32_t i = findSlot(unicodeSlots, kUnicodeMapSlotCount, name);
  if (i < 0 || unicodeSlots[i].loading) return nullptr;
  UnicodeSlot& slot = unicodeSlots[i];
  if (slot.map != nullptr) {
    slot.map->refCount++;
    return slot.map;
  }
  if (umapFile_ == nullptr || umapOffsets[i] == 0 || depth >= kMaxCMapDepth) return nullptr;
  ToUnicodeMap* map = new (std::nothrow) ToUnicodeMap();
  if (map == nullptr) return nullptr;
  map->init();
  if (!umapFile_->seek(SEEK_FROM_START, umapOffsets[i]) || !readStoredUnicodeMap(map, umapFile_)) {
    delete map;
    return nullptr;
  }
  slot.map = map;
  if (map->parentName[0] != 0) {
    slot.loading = true;
    map->parent = acquireUnicodeMapAt(map->parentName, depth + 1);
    slot.loading = false;
  }
  return map;
}

void CMapStore::releaseCMap(CMap* map) {
  // Iterative over the parent chain: each map holds one use of its parent.
  for (int32_t depth = 0; map != nullptr && depth <= kMaxCMapDepth; ++depth) {
    // Other users remain, so the map keeps its slot and its use of the parent. With two children
    // sharing a parent, releasing one child takes the parent's count from 2 to 1 and stops here.
    if (--map->refCount > 0) return;
    // Read before the delete below destroys the map.
    CMap* parent = map->parent;
    for (CMapSlot& slot : cmapSlots) {
      if (slot.map == map) {
        // Emptying the slot lets a later acquire load the map afresh instead of returning a
        // deleted one. A map that is in no slot is simply deleted.
        slot.map = nullptr;
        break;
      }
    }
    delete map;
    map = parent;
  }
}

// Same walk as releaseCMap(), over the Unicode slots.
void CMapStore::releaseUnicodeMap(ToUnicodeMap* map) {
  for (int32_t depth = 0; map != nullptr && depth <= kMaxCMapDepth; ++depth) {
    if (--map->refCount > 0) return;
    ToUnicodeMap* parent = map->parent;
    for (UnicodeSlot& slot : unicodeSlots) {
      if (slot.map == map) {
        slot.map = nullptr;
        break;
      }
    }
    delete map;
    map = parent;
  }
}

void CMapStore::destroy() {
  if (opened) {
    for (CMapSlot& slot : cmapSlots) {
      // Reference counts are ignored, so pointers still held by callers become invalid. Parents
      // are not followed either: they sit in slots of their own and are deleted there, once each.
      delete slot.map;
      slot.map = nullptr;
    }
    for (UnicodeSlot& slot : unicodeSlots) {
      delete slot.map;
      slot.map = nullptr;
    }
    opened = 0;
  }
  delete cmapFile_;
  delete umapFile_;
  // With the pointers null and opened at 0, a second destroy() does nothing and openFiles() can
  // open files again.
  cmapFile_ = umapFile_ = nullptr;
  cmapsPath_.reset();
  umapsPath_.reset();
}

}  // namespace vex
