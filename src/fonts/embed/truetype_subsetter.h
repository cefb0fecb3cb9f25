// The reader behind every font the engine embeds for its own text: one
// TrueType font (or one face of a collection) read once into the tables the
// subset writer and the font objects need, its code-to-glyph maps, the
// glyphs the document uses, and the metrics a font descriptor carries.
#pragma once

#include <cstdint>

#include "base/grow_array.h"
#include "base/mem_block.h"
#include "base/status.h"

namespace vex {

class IoStream;

// Reasons a load ends (TrueTypeSubsetter::loadCode); 0 is loaded.
enum SubsetLoadCode : int32_t {
  kSubsetLoaded = 0,
  kSubsetReadFailed = 1,
  kSubsetNotCollection = 4159,
  kSubsetNoSuchFace = 4160,
  kSubsetInvalid = 4191,
  kSubsetMissingTable = 4192,
};

// Kept directory entries are bounded so that a hostile directory cannot make
// the writer emit (or allocate for) an absurd number of tables.
constexpr int32_t kSubsetMaxKeptTables = 128;

struct SubsetHead {
  uint8_t version[4];
  uint32_t fontRevision;
  uint32_t checkSumAdjustment;
  uint32_t magicNumber;
  uint16_t flags;
  uint16_t unitsPerEm;
  uint8_t created[8];
  uint8_t modified[8];
  int16_t xMin, yMin, xMax, yMax;
  uint16_t macStyle;
  uint16_t lowestRecPPEM;
  int16_t fontDirectionHint;
  int16_t indexToLocFormat;  // 0 short offsets, 1 long offsets
  int16_t glyphDataFormat;
};

struct SubsetNameRecord {
  uint16_t platformID, encodingID, languageID, nameID, length, offset;
};

struct SubsetMetric {
  uint16_t advance;
  int16_t sideBearing;
};

struct SubsetTableRecord {
  uint8_t tag[4];  // as stored
  uint32_t checksum, offset, length;
};

// The format-4 (or, with format 0, the 256-entry format-0) mapping.
struct SubsetCmap4 {
  uint16_t format, length, language, segCountX2, searchRange, entrySelector, rangeShift, reservedPad;
  MemBlock<uint16_t> endCode, startCode, idDelta, idRangeOffset;
  MemBlock<uint16_t> glyphIdArray;
  uint32_t glyphIdCount;
  bool endsAscending;  // the segment search may halve (else it scans)
};

struct SubsetCmap12Group {
  uint32_t startCharCode, endCharCode, startGlyphID;
};

struct SubsetCmap12 {
  uint16_t format, reserved;
  uint32_t length, language, numGroups;
  MemBlock<SubsetCmap12Group> groups;  // sorted by startCharCode, not overlapping
};

struct SubsetTables {
  char nameBuffer[128];
  uint8_t prefix[7];
  uint8_t prefixUtf16[14];
  SubsetHead head;
  uint32_t glyfOffset;
  uint32_t glyfLength;
  MemBlock<uint32_t> glyphOffsets;  // numGlyphs + 1, as stored (words for short offsets)
  MemBlock<uint8_t> usedGlyphs;     // numGlyphs bytes, 1 = used; absent without "loca"
  uint16_t numGlyphs;
  uint16_t nameFormat, nameCount, nameStringOffset;
  MemBlock<SubsetNameRecord> nameRecords;
  uint32_t nameOffset;  // file offset of the name table, and its length
  uint32_t nameLength;
  MemBlock<SubsetMetric> hMetrics;  // numGlyphs
  uint16_t numberOfHMetrics;
  MemBlock<SubsetMetric> vMetrics;  // numGlyphs, or absent
  uint16_t numOfLongVerMetrics;
  uint32_t sfntVersion;  // as stored
  uint16_t numTables, searchRange, entrySelector, rangeShift;
  SubsetTableRecord tables[kSubsetMaxKeptTables];
  SubsetCmap4 cmap4;
  SubsetCmap12 cmap12;
  uint8_t os2Panose[12];
  uint32_t totalSize;  // of the last subset file written
  IoStream* source;    // not owned
  int64_t sourceSize;
};

class TrueTypeSubsetter {
 public:
  char fontName[128];
  int16_t ascent, descent;
  uint16_t winAscent, winDescent;
  int16_t lineGap;
  int16_t vertAscent, vertDescent;
  int16_t italicAngle;
  uint32_t flags;  // font-descriptor flags
  float fontBox[4];
  int32_t stemWidth;
  uint16_t defaultWidth;
  int16_t xHeight, capHeight;
  SubsetTables* tables;  // owned; null before init and after release
  int32_t loadCode;      // SubsetLoadCode of the last load

  TrueTypeSubsetter() { clearFields(); }
  ~TrueTypeSubsetter() { release(); }
  TrueTypeSubsetter(const TrueTypeSubsetter&) = delete;
  TrueTypeSubsetter& operator=(const TrueTypeSubsetter&) = delete;

  // Clears the record (flags 32) and makes an empty table state.
  Status init();
  // Frees the table state; init again before another load.
  void release();
  // A single font starting at stream offset 0. On failure the state is
  // released and loadCode says why.
  Status load(IoStream* stream);
  // Face faceIndex of a "ttcf" collection.
  Status loadFace(IoStream* stream, int32_t faceIndex);
  // Reads the first four bytes: a collection loads face faceIndex, anything
  // else loads as a single font (faceIndex ignored).
  Status loadAny(IoStream* stream, int32_t faceIndex);

  bool hasFont() const { return tables != nullptr && tables->source != nullptr; }
  uint16_t numGlyphs() const { return tables != nullptr ? tables->numGlyphs : 0; }

  // Glyph through the format-4 (or format-0) mapping; 0 for none.
  uint16_t glyphForCharCmap(uint16_t code) const;
  // Glyph through the format-12 groups; 0 for none (callers then try
  // glyphForCharCmap).
  uint16_t glyphForChar(uint32_t code) const;
  // Both, in that order, for a code of the basic plane; only the groups
  // past it (never the mapping of the low 16 bits): what every caller of a
  // code point wants.
  uint16_t glyphForCodePoint(uint32_t code) const;
  void markGlyphUsed(uint16_t glyph);
  void markCharUsed(uint32_t code);
  bool isGlyphUsed(uint16_t glyph) const;
  // 8192 bytes, one bit per glyph id (most significant bit first); null
  // without a used-glyph array. Free with memFree.
  uint8_t* usedGlyphBits() const;
  // Thousandths of an em; + 40 when (style & 0x11) == 1.
  uint16_t advanceWidth(uint16_t glyph, uint32_t style) const;
  // Thousandths of an em; + 40 with style bit 0; marks the glyph used.
  uint16_t verticalAdvance(uint16_t glyph, uint32_t style);

 private:
  void clearFields();
  Status finishLoad(int32_t code);
};

}  // namespace vex
