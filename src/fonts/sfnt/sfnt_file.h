// The table directory of a TrueType/OpenType font file or collection, kept
// for the eight tables the engine reads, and the name table of one face with
// its records decoded to UTF-8. Every count and offset comes from the file
// and is checked against the file's size before it is used.
#pragma once

#include <cstdint>

#include "base/grow_array.h"
#include "base/mem_block.h"
#include "base/status.h"

namespace vex {

class IoStream;

// A four-letter tag as a u32, its first letter the most significant byte.
constexpr uint32_t sfntTag(const char (&t)[5]) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(t[0])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 8) | static_cast<uint32_t>(static_cast<uint8_t>(t[3]));
}

struct SfntTableEntry {
  uint32_t tag = 0;
  uint32_t checksum = 0;
  uint32_t offset = 0;  // 0: the face has no such table
  uint32_t length = 0;
};

// The slots of SfntFaceEntry, in order.
enum SfntTable : int32_t {
  kSfntCmap,
  kSfntName,
  kSfntHead,
  kSfntMaxp,
  kSfntPost,
  kSfntLoca,
  kSfntGlyf,
  kSfntGsub,
  kSfntTableSlots
};

struct SfntFaceEntry {
  uint32_t offset = 0;  // file offset of the face's offset table
  SfntTableEntry tables[kSfntTableSlots];
};

struct SfntFile {
  GrowArray<SfntFaceEntry> faces;
  uint32_t version = 0;  // collection header version, or the first four bytes as read
  IoStream* stream = nullptr;  // not owned
  int64_t fileSize = 0;
  uint32_t isCollection = 0;
};

struct NameRecord {
  uint16_t platformID, encodingID, languageID, nameID, length, offset;
};

// The name table of one face, held whole in memory so that every string is
// read inside it.
struct NameTable {
  uint16_t format = 0;
  uint16_t count = 0;  // records actually present (those that fit the table)
  uint16_t stringOffset = 0;
  MemBlock<NameRecord> records;
  MemBlock<uint8_t> bytes;  // the whole table
  uint32_t byteCount = 0;
};

void initSfntFile(SfntFile* sfnt);
// Stores the stream and reads the directory. A file shorter than four bytes,
// a collection whose face count or table directories cannot fit in the file,
// or a face whose directory runs past the end gives fewer (or no) faces;
// table entries that point past the end of the file are left out.
Status openSfntFile(SfntFile* sfnt, IoStream* stream);
Status readSfntDirectory(SfntFile* sfnt);
int32_t sfntFaceCount(const SfntFile* sfnt);
// The table entry of one slot of one face; null when the face index is out
// of range or the face lacks the table.
const SfntTableEntry* sfntTable(const SfntFile* sfnt, int32_t faceIndex, SfntTable slot);
void clearSfntFile(SfntFile* sfnt);
inline void freeSfntFile(SfntFile* sfnt) { clearSfntFile(sfnt); }

// Reads the name table of a face: Status::failed when the face has none or
// its header does not fit. Records that run past the table are dropped.
Status readNameTable(SfntFile* sfnt, int32_t faceIndex, NameTable* table);

// Decodes name record recordIndex into out (outSize + 1 bytes, always
// NUL-terminated) and sets *listed. 0: a name was decoded; -1 the record is
// not one of the name IDs 3, 4, 6, 18 and 20; 1 a Unicode-platform name in
// language 4; 3 and 5 an empty or 256-byte raw Macintosh or Windows name;
// -2 ISO; 6 custom; 7 any other platform. A string that runs past the
// table is read as far as it lies inside it.
int32_t readNameString(SfntFile* sfnt, int32_t recordIndex, char* out, int32_t outSize, int32_t faceIndex,
                       const NameTable* table, int32_t* listed);

}  // namespace vex
