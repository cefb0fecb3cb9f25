// A ToUnicode map: character codes (or, for the built-in maps of a CID
// ordering, CIDs) to UTF-16 text, with ranges, single entries of up to four
// units and a usecmap parent, and the parser of ToUnicode CMap text.
#pragma once

#include <cstdint>

#include "base/grow_array.h"
#include "base/mem_block.h"
#include "fonts/cmap/cmap.h"

namespace vex {

struct UnicodeRange {
  uint32_t lo = 0;
  uint32_t hi = 0;
  uint32_t firstValue = 0;  // code lo + k maps to the unit firstValue + k
};

struct UnicodeSingle {
  uint32_t code = 0;
  uint16_t text[4] = {};  // a zero unit ends the text early
};

struct ToUnicodeMap {
  MemBlock<CodeSpaceRange> codeSpaceRanges;
  int32_t codeSpaceCount = 0;
  char name[64] = {};
  char parentName[64] = {};
  GrowArray<UnicodeRange> ranges;    // sorted by lo
  GrowArray<UnicodeSingle> singles;  // sorted by code
  ToUnicodeMap* parent = nullptr;
  int32_t refCount = 1;

  void init();
  // Frees the tables and resets the names; the object and its count stay.
  void clear();
  bool findRange(uint32_t code, int32_t* index) const;
  bool findSingle(uint32_t code, int32_t* index) const;
  // text holds up to four units; it replaces an entry the code already has,
  // so that a later entry in a map's text wins, as with ranges (a map may
  // name a code twice, the second time to correct the first).
  void addSingle(uint32_t code, const uint16_t* text);
  // New data replaces old where they overlap (see the implementation).
  void addRange(uint32_t lo, uint32_t hi, uint32_t firstValue);
  // Up to four units into out and their number into *count; true when an
  // entry (here or in a parent) maps the code. Otherwise out holds the code
  // itself as one unit.
  bool lookup(uint32_t code, uint16_t* out, int32_t* count) const;
};

// Fills a fresh map from ToUnicode CMap text: bfchar and bfrange blocks,
// and cidchar and cidrange blocks read as the same mappings.
void parseToUnicode(ToUnicodeMap* map, ParseBuffer* input);

}  // namespace vex
