// A CMap: character codes of a composite font's strings to CIDs, with its
// code-space ranges, CID ranges, single codes and usecmap parent, and the
// parser of CMap text (an embedded CMap stream or a resource file).
#pragma once

#include <cstdint>

#include "base/grow_array.h"
#include "base/mem_block.h"

namespace vex {

class CMapScanner;
class ParseBuffer;

struct CodeSpaceRange {
  uint32_t lo = 0;
  uint32_t hi = 0;
  int32_t byteCount = 0;
};

// bytes is the length the map wrote the codes with (1-4), 0 when unknown
// (the stored maps): <20> and <0020> are different codes of a map whose code
// space has one- and two-byte codes.
struct CidRange {
  uint32_t lo = 0;
  uint32_t hi = 0;
  int32_t firstCid = 0;
  int32_t bytes = 0;
};

struct SingleCid {
  uint32_t code = 0;
  int32_t cid = 0;
  int32_t bytes = 0;
};

// Longest span an array-form cidrange or bfrange entry is read over, and
// longest range a multi-unit bfrange destination is expanded over.
constexpr uint32_t kMaxCMapArraySpan = 0x10000;

struct CMap {
  char name[64] = {};
  char parentName[64] = {};
  MemBlock<CodeSpaceRange> codeSpaceRanges;
  int32_t codeSpaceCount = 0;
  GrowArray<CidRange> cidRanges;     // sorted by lo
  GrowArray<SingleCid> singleCodes;  // sorted by code
  CMap* parent = nullptr;            // a counted use, given back with the map
  int32_t wMode = 0;
  int32_t refCount = 1;

  void init();
  // Binary searches: the entry found for a code of the given length (0: any
  // length; entries of unknown length fit every length), or the insertion
  // point.
  bool findRange(uint32_t code, int32_t bytes, int32_t* index) const;
  bool findSingle(uint32_t code, int32_t bytes, int32_t* index) const;
  // A range whose first code lies in an existing range is dropped.
  void addRange(uint32_t lo, uint32_t hi, int32_t firstCid, int32_t bytes = 0);
  // An existing entry for the code of the same length stays; one of another
  // length is another code.
  void addSingle(uint32_t code, int32_t cid, int32_t bytes = 0);
  // The CID of a code of the given length (0: any), through the parent
  // chain; 0 when none maps it. A code no entry of its length maps takes an
  // entry written with another length (maps that write their codes shorter
  // or longer than their code space).
  int32_t lookup(uint32_t code, int32_t bytes = 0) const;
  // Frees the tables (the object and its count stay).
  void clearTables();
};

// Fills a freshly initialised map from CMap text at the buffer's position.
void parseCMap(CMap* cmap, ParseBuffer* input);

// Reads the ranges of a code-space block up to its end (the table allocated
// for the ranges read, *n their number). Shared by the CMap and ToUnicode
// parsers.
void readCodeSpaceBlock(CMapScanner& s, MemBlock<CodeSpaceRange>* ranges, int32_t* n);

// Parent chains longer than this are not followed (a chain that loops
// through maps of the store ends here too).
constexpr int32_t kMaxCMapDepth = 16;

}  // namespace vex
