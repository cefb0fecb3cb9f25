// Reading a TrueType font (or one face of a collection) into the subsetter.
// Every table the reader parses is read whole into memory after its record
// was checked against the file, and every count and offset inside it is
// checked against the table before it is used.
#include <algorithm>
#include <cstring>

#include "base/io_stream.h"
#include "base/mem_block.h"
#include "fonts/embed/subset_glyphs.h"
#include "fonts/embed/truetype_subsetter.h"
#include "fonts/sfnt/big_endian.h"
#include "fonts/sfnt/sfnt_file.h"

namespace vex {

namespace {

// Bounds the directory before anything is allocated for it: at 16 bytes a record, readDirectory
// never asks for more than 10001 bytes.
constexpr uint32_t kMaxDirectoryTables = 625;

// Tables no subset keeps: bitmaps, the signature and layout tables whose
// glyph references the subset would not keep consistent.
constexpr uint32_t kDroppedTags[] = {sfntTag("EBDT"), sfntTag("EBLC"), sfntTag("EBSC"), sfntTag("DSIG"),
                                     sfntTag("JSTF"), sfntTag("BASE"), sfntTag("GDEF"), sfntTag("GPOS"),
                                     sfntTag("GSUB"), sfntTag("PCLT")};

bool isDropped(uint32_t tag) {
  for (uint32_t t : kDroppedTags) {
    if (t == tag) return true;
  }
  return false;
}

// A table read into memory.
struct TableBytes {
  // Owned by this object, so a pointer taken into it, as NamePick does, is good only while the
  // TableBytes lives.
  MemBlock<uint8_t> bytes;
  // Stays 0 until readTable has read the whole table, so after a failed read the accessors below
  // answer 0 instead of touching the block.
  uint32_t length = 0;
  bool present = false;

  // The u16 / i16 at offset, or 0 when it does not fit.
  uint16_t u16(uint64_t offset) const { return offset + 2 <= length ? be16(bytes.get() + offset) : 0; }
  uint32_t u32(uint64_t offset) const { return offset + 4 <= length ? be32(bytes.get() + offset) : 0; }
  // Offsets are 64-bit so that the sum cannot wrap: callers pass 32-bit values from the font, or
  // such values plus a product, and a 32-bit sum could come out small and pass.
  bool has(uint64_t offset, uint64_t n) const { return offset + n <= length; }
};

// Fills the subsetter's public metrics and its SubsetTables from one stream. Failures come back as
// kSubset codes; freeing what was filled so far is left to finishLoad.
class Loader {
 public:
  // Takes a copy of the tables pointer, so a Loader must be built after init() has made the tables
  // and must not be used once finishLoad may have released them.
  Loader(TrueTypeSubsetter* s, IoStream* stream) : s_(s), t_(s->tables), stream_(stream) {}

  int32_t loadAt(int64_t offset);

 private:
  const SubsetTableRecord* find(uint32_t tag) const;
  // Reads a kept table whole; 0, kSubsetMissingTable or kSubsetReadFailed.
  int32_t readTable(uint32_t tag, TableBytes* out) const;
  int32_t readDirectory(int64_t offset);
  int32_t readHead();
  int32_t readMaxp();
  int32_t readHhea();
  int32_t readCmap();
  int32_t readCmap4(const TableBytes& cmap, uint32_t at);
  int32_t readCmap0(const TableBytes& cmap, uint32_t at);
  void readCmap12(const TableBytes& cmap, uint32_t at);
  int32_t readMetrics(uint32_t tag, uint16_t longCount, MemBlock<SubsetMetric>* out);
  int32_t readLoca();
  int32_t readName();
  void readOptional();
  int16_t glyphTop(uint32_t code) const;

  TrueTypeSubsetter* s_;
  SubsetTables* t_;
  IoStream* stream_;
  uint16_t ascenderRaw_ = 0;
};

// Searches the kept records only, so a dropped tag is reported as missing even when the source has
// it. The pointer goes into t_->tables and is not owned by the caller.
const SubsetTableRecord* Loader::find(uint32_t tag) const {
  for (uint16_t i = 0; i < t_->numTables; ++i) {
    if (be32(t_->tables[i].tag) == tag) return &t_->tables[i];
  }
  return nullptr;
}

int32_t Loader::readTable(uint32_t tag, TableBytes* out) const {
  const SubsetTableRecord* r = find(tag);
  if (r == nullptr) return kSubsetMissingTable;
  if (!out->bytes.allocate(r->length)) return kSubsetReadFailed;
  // Record offsets count from the start of the file, also for a face inside a collection, so the
  // directory's own offset is not added.
  if (!readAt(stream_, r->offset, out->bytes.get(), r->length)) return kSubsetReadFailed;
  out->length = r->length;
  out->present = true;
  return 0;
}

int32_t Loader::readDirectory(int64_t offset) {
  uint8_t head[12];
  if (!readAt(stream_, offset, head, 12)) return kSubsetReadFailed;
  const uint32_t count = be16(head + 4);
  if (count > kMaxDirectoryTables) return kSubsetInvalid;
  MemBlock<uint8_t> records;
  // The extra byte keeps the request above zero when the directory lists no tables.
  if (!records.allocate(static_cast<size_t>(count) * 16 + 1)) return kSubsetReadFailed;
  if (!readAt(stream_, offset + 12, records.get(), static_cast<int64_t>(count) * 16)) return kSubsetReadFailed;
  t_->sfntVersion = be32(head);
  t_->searchRange = be16(head + 6);
  t_->entrySelector = be16(head + 8);
  t_->rangeShift = be16(head + 10);
  uint16_t kept = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* r = records.get() + 16 * static_cast<size_t>(i);
    const uint32_t tag = be32(r);
    // Dropped tags are skipped before the checks below, so a signature table with a bad offset or
    // a repeated record does not make the font fail, nor does it use up one of the kept slots.
    if (isDropped(tag)) continue;
    // A table that does not lie inside the file cannot be copied.
    const uint64_t end = static_cast<uint64_t>(be32(r + 8)) + be32(r + 12);
    // The end is summed in 64 bits: offset 0xFFFFFFF0 with length 0x20 gives 0x100000010 and is
    // refused, where a 32-bit sum would wrap to 0x10 and pass.
    if (end > static_cast<uint64_t>(t_->sourceSize)) return kSubsetInvalid;
    // Two records of one tag would make every lookup ambiguous.
    for (uint16_t k = 0; k < kept; ++k) {
      if (be32(t_->tables[k].tag) == tag) return kSubsetInvalid;
    }
    // The kept records go into a fixed array; this test must stay ahead of the write below.
    if (kept >= kSubsetMaxKeptTables) return kSubsetInvalid;
    SubsetTableRecord& out = t_->tables[kept++];
    std::memcpy(out.tag, r, 4);
    out.checksum = be32(r + 4);
    out.offset = be32(r + 8);
    out.length = be32(r + 12);
  }
  // Set only after the whole directory has passed, since find() trusts this count.
  t_->numTables = kept;
  return 0;
}

int32_t Loader::readHead() {
  TableBytes b;
  const int32_t rc = readTable(sfntTag("head"), &b);
  if (rc != 0) return rc;
  // The fields read below end at byte 54, so this one test covers all the unchecked reads that
  // follow.
  if (b.length < 54) return kSubsetInvalid;
  const uint8_t* p = b.bytes.get();
  SubsetHead& h = t_->head;
  std::memcpy(h.version, p, 4);
  h.fontRevision = be32(p + 4);
  h.checkSumAdjustment = be32(p + 8);
  h.magicNumber = be32(p + 12);
  h.flags = be16(p + 16);
  h.unitsPerEm = be16(p + 18);
  std::memcpy(h.created, p + 20, 8);
  std::memcpy(h.modified, p + 28, 8);
  // The box is stored as signed 16-bit values; without the cast a descender of -200 would read as
  // 65336.
  h.xMin = static_cast<int16_t>(be16(p + 36));
  h.yMin = static_cast<int16_t>(be16(p + 38));
  h.xMax = static_cast<int16_t>(be16(p + 40));
  h.yMax = static_cast<int16_t>(be16(p + 42));
  h.macStyle = be16(p + 44);
  h.lowestRecPPEM = be16(p + 46);
  h.fontDirectionHint = static_cast<int16_t>(be16(p + 48));
  h.indexToLocFormat = static_cast<int16_t>(be16(p + 50));
  h.glyphDataFormat = static_cast<int16_t>(be16(p + 52));
  // Every metric is divided by unitsPerEm, and "loca" has two formats only.
  if (h.unitsPerEm == 0 || (h.indexToLocFormat != 0 && h.indexToLocFormat != 1)) return kSubsetInvalid;
  const int16_t box[4] = {h.xMin, h.yMin, h.xMax, h.yMax};
  // Has to follow the unitsPerEm test above, because the scaling divides by it.
  for (int i = 0; i < 4; ++i) s_->fontBox[i] = static_cast<float>(scaleToThousandths(box[i], h.unitsPerEm));
  return 0;
}

int32_t Loader::readMaxp() {
  TableBytes b;
  const int32_t rc = readTable(sfntTag("maxp"), &b);
  if (rc != 0) return rc;
  // Only the glyph count at bytes 4 and 5 is used, so a short table is accepted as long as it
  // reaches that far.
  if (!b.has(4, 2)) return kSubsetInvalid;
  t_->numGlyphs = b.u16(4);
  // A font without glyphs has nothing to subset (and no glyph 0 to mark).
  if (t_->numGlyphs == 0) return kSubsetInvalid;
  return 0;
}

int32_t Loader::readHhea() {
  TableBytes b;
  const int32_t rc = readTable(sfntTag("hhea"), &b);
  if (rc != 0) return rc;
  // The metric count at byte 34 is the last field read, so a table that holds it holds the
  // ascender, descender and gap too.
  if (!b.has(34, 2)) return kSubsetInvalid;
  const uint16_t upm = t_->head.unitsPerEm;
  s_->ascent = clampI16(scaleToThousandths(static_cast<int16_t>(b.u16(4)), upm));
  s_->descent = clampI16(scaleToThousandths(static_cast<int16_t>(b.u16(6)), upm));
  const int64_t gap = scaleToThousandths(static_cast<int16_t>(b.u16(8)), upm);
  // A negative gap is taken as no gap.
  s_->lineGap = gap < 0 ? 0 : clampI16(gap);
  // More long metrics than glyphs: the extra ones describe no glyph.
  t_->numberOfHMetrics = std::min(b.u16(34), t_->numGlyphs);
  return 0;
}

// Reads the segment mapping that glyphForCharCmap searches. The subtable starts at byte at of the
// table, and the segment arrays must lie inside the table whatever the subtable's own length says.
int32_t Loader::readCmap4(const TableBytes& cmap, uint32_t at) {
  if (!cmap.has(at, 14)) return kSubsetInvalid;
  SubsetCmap4& c = t_->cmap4;
  c.format = cmap.u16(at);
  if (c.format != 4) return kSubsetInvalid;
  c.length = cmap.u16(at + 2);
  c.language = cmap.u16(at + 4);
  c.segCountX2 = cmap.u16(at + 6);
  c.searchRange = cmap.u16(at + 8);
  c.entrySelector = cmap.u16(at + 10);
  c.rangeShift = cmap.u16(at + 12);
  // The header stores twice the segment count. An odd value is rounded down here, and
  // glyphForCharCmap derives the count in the same way, so both agree on the array sizes.
  const uint32_t segCount = c.segCountX2 / 2u;
  if (segCount == 0) return kSubsetInvalid;
  // A 14-byte header, four 2-byte arrays and a 2-byte pad after the first of them. Three segments
  // need 14 + 24 + 2 = 40 bytes.
  const uint64_t arrays = 14ull + 8ull * segCount + 2;
  if (!cmap.has(at, arrays)) return kSubsetInvalid;
  c.reservedPad = cmap.u16(at + 14 + 2ull * segCount);
  if (!c.endCode.allocate(segCount) || !c.startCode.allocate(segCount) || !c.idDelta.allocate(segCount) ||
      !c.idRangeOffset.allocate(segCount)) {
    return kSubsetReadFailed;
  }
  // For a subtable at 0 with three segments the end codes start at 14, the start codes at 22 (past
  // the pad at 20), the deltas at 28 and the range offsets at 34; the glyph array follows at 40.
  const uint64_t endAt = at + 14ull, startAt = endAt + 2ull * segCount + 2;
  const uint64_t deltaAt = startAt + 2ull * segCount, rangeAt = deltaAt + 2ull * segCount;
  // Tells glyphForCharCmap whether it may use a binary search. One end code below its predecessor
  // switches it to a linear scan, which still finds the first segment that ends at or above the
  // code.
  c.endsAscending = true;
  for (uint32_t i = 0; i < segCount; ++i) {
    c.endCode[i] = cmap.u16(endAt + 2ull * i);
    if (i > 0 && c.endCode[i] < c.endCode[i - 1]) c.endsAscending = false;
    c.startCode[i] = cmap.u16(startAt + 2ull * i);
    c.idDelta[i] = cmap.u16(deltaAt + 2ull * i);
    c.idRangeOffset[i] = cmap.u16(rangeAt + 2ull * i);
  }
  // The glyph array is the rest of the subtable. Large subtables often carry
  // a length that wrapped at 64 KiB; then the rest of the table is taken.
  const uint64_t glyphAt = rangeAt + 2ull * segCount;
  uint64_t end = static_cast<uint64_t>(at) + c.length;
  // An end before the glyph array would make the subtraction below wrap. The table's own end
  // cannot lie before it, because the arrays were checked to fit. With three segments at 0 and a
  // length of 60, (60 - 40) / 2 = 10 glyph ids remain.
  if (end < glyphAt || end > cmap.length) end = cmap.length;
  c.glyphIdCount = static_cast<uint32_t>((end - glyphAt) / 2);
  if (!c.glyphIdArray.allocate(c.glyphIdCount)) return kSubsetReadFailed;
  for (uint32_t i = 0; i < c.glyphIdCount; ++i) c.glyphIdArray[i] = cmap.u16(glyphAt + 2ull * i);
  return 0;
}

int32_t Loader::readCmap0(const TableBytes& cmap, uint32_t at) {
  if (!cmap.has(at, 6 + 256)) return kSubsetInvalid;
  SubsetCmap4& c = t_->cmap4;
  c.format = cmap.u16(at);
  if (c.format != 0) return kSubsetInvalid;
  c.length = cmap.u16(at + 2);
  c.language = cmap.u16(at + 4);
  // glyphForCharCmap answers from a format 0 map only when this count is exactly 256.
  c.glyphIdCount = 256;
  if (!c.glyphIdArray.allocate(256)) return kSubsetReadFailed;
  // Glyph ids are single bytes here and are widened, so both formats share one array type.
  for (uint32_t i = 0; i < 256; ++i) c.glyphIdArray[i] = cmap.bytes[at + 6 + i];
  return 0;
}

// Supplementary characters are optional, so trouble here is not reported. The format is set to 12
// only at the end, once the groups are in order, and glyphForChar ignores the groups without it.
void Loader::readCmap12(const TableBytes& cmap, uint32_t at) {
  if (!cmap.has(at, 16) || cmap.u16(at) != 12) return;
  SubsetCmap12& c = t_->cmap12;
  const uint32_t groups = cmap.u32(at + 12);
  // Checked before allocating, so a huge group count cannot ask for more memory than the table's
  // size justifies.
  if (!cmap.has(at + 16ull, 12ull * groups)) return;
  if (!c.groups.allocate(groups)) return;
  uint32_t kept = 0;
  for (uint32_t i = 0; i < groups; ++i) {
    const uint64_t g = at + 16ull + 12ull * i;
    SubsetCmap12Group grp{cmap.u32(g), cmap.u32(g + 4), cmap.u32(g + 8)};
    // A group that ends before it starts covers no character and would upset the order of end
    // codes that the search relies on.
    if (grp.endCharCode < grp.startCharCode) continue;
    c.groups[kept++] = grp;
  }
  // The lookup is a binary search: order the groups, and drop any that
  // overlaps the one before it.
  std::sort(c.groups.get(), c.groups.get() + kept,
            [](const SubsetCmap12Group& a, const SubsetCmap12Group& b) { return a.startCharCode < b.startCharCode; });
  uint32_t n = 0;
  for (uint32_t i = 0; i < kept; ++i) {
    // Compares with the last group kept, not the last one seen. Of 10-20, 15-30 and 25-40 the
    // second is dropped and the third stays, as it starts after 20. Kept groups therefore have
    // rising end codes, which glyphForChar searches by.
    if (n > 0 && c.groups[i].startCharCode <= c.groups[n - 1].endCharCode) continue;
    c.groups[n++] = c.groups[i];
  }
  c.format = 12;
  c.reserved = cmap.u16(at + 2);
  c.length = cmap.u32(at + 4);
  c.language = cmap.u32(at + 8);
  c.numGroups = n;
}

int32_t Loader::readCmap() {
  TableBytes b;
  const int32_t rc = readTable(sfntTag("cmap"), &b);
  if (rc != 0) return rc;
  if (!b.has(0, 4) || b.u16(0) != 0) return kSubsetInvalid;
  const uint32_t count = b.u16(2);
  if (count == 0) return kSubsetInvalid;
  // Subtable offsets in 64 bits, so that -1 can mean not found without clashing with a 32-bit
  // offset. When several records match, the last one wins.
  int64_t main = -1, fallback = -1, supplementary = -1;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t r = 4ull + 8ull * i;
    // Records are read in order, so once one does not fit none after it can; those already seen
    // still count.
    if (!b.has(r, 8)) break;
    const uint16_t platform = b.u16(r), encoding = b.u16(r + 2);
    const uint32_t at = b.u32(r + 4);
    if (!b.has(at, 2)) continue;
    const uint16_t format = b.u16(at);
    if (platform == 3 && encoding == 1 && format == 4) main = at;
    if (platform == 1 && encoding == 0 && format == 0) fallback = at;
    if (platform == 3 && encoding == 10 && format == 12) supplementary = at;
  }
  int32_t sub;
  // The Windows map is preferred, and if it turns out damaged the Macintosh map is not tried. A
  // font with only a format 12 map is refused.
  if (main >= 0) {
    sub = readCmap4(b, static_cast<uint32_t>(main));
  } else if (fallback >= 0) {
    sub = readCmap0(b, static_cast<uint32_t>(fallback));
  } else {
    sub = kSubsetInvalid;
  }
  if (sub != 0) return sub;
  if (supplementary >= 0) readCmap12(b, static_cast<uint32_t>(supplementary));
  return 0;
}

// Serves both "hmtx" and "vmtx": longCount pairs of advance and side bearing, then bare side
// bearings for the remaining glyphs, which share the last advance.
int32_t Loader::readMetrics(uint32_t tag, uint16_t longCount, MemBlock<SubsetMetric>* out) {
  TableBytes b;
  const int32_t rc = readTable(tag, &b);
  if (rc != 0) return rc;
  const uint32_t n = t_->numGlyphs;
  if (!out->allocateZeroed(n)) return kSubsetReadFailed;
  SubsetMetric* m = out->get();
  // Entries the table is too short for stay 0.
  uint16_t lastAdvance = 0;
  for (uint32_t g = 0; g < n; ++g) {
    if (g < longCount) {
      m[g].advance = lastAdvance = b.u16(4ull * g);
      m[g].sideBearing = static_cast<int16_t>(b.u16(4ull * g + 2));
    } else {
      m[g].advance = lastAdvance;
      // With two long entries, glyph 3 has its side bearing at 4 * 2 + 2 * (3 - 2) = 10, and its
      // advance is that of glyph 1.
      m[g].sideBearing = static_cast<int16_t>(b.u16(4ull * longCount + 2ull * (g - longCount)));
    }
  }
  return 0;
}

// Needs the glyph count from readMaxp and the offset format from readHead, so both must have run.
int32_t Loader::readLoca() {
  TableBytes b;
  const int32_t rc = readTable(sfntTag("loca"), &b);
  if (rc == kSubsetMissingTable) return 0;  // no used-glyph array then
  if (rc != 0) return rc;
  // One entry more than there are glyphs, since a glyph ends where the next begins. The unsigned 1
  // keeps 65535 + 1 from wrapping to 0.
  const uint32_t n = t_->numGlyphs + 1u;
  const bool longOffsets = t_->head.indexToLocFormat == 1;
  if (!b.has(0, static_cast<uint64_t>(n) * (longOffsets ? 4 : 2))) return kSubsetInvalid;
  if (!t_->glyphOffsets.allocate(n) || !t_->usedGlyphs.allocateZeroed(t_->numGlyphs)) return kSubsetReadFailed;
  // Short offsets are kept as stored, in units of two bytes; subsetGlyphRange does the doubling. A
  // stored 50 stays 50 here and becomes byte 100 there.
  for (uint32_t i = 0; i < n; ++i) t_->glyphOffsets[i] = longOffsets ? b.u32(4ull * i) : b.u16(2ull * i);
  // Glyph 0 is what a character without a glyph maps to, so it is kept whether or not text uses
  // it.
  t_->usedGlyphs[0] = 1;
  return 0;
}

// The name's string: Macintosh bytes as stored, Windows UTF-16BE by the
// low byte of each unit (a final odd byte counts as one more character).
struct NamePick {
  // Borrowed from the "name" table's bytes in readName.
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  bool utf16 = false;
  bool found = false;

  // Rounds up for UTF-16: 5 bytes make 3 characters, and at(2) then gives 0, because the last unit
  // has no low byte.
  uint32_t chars() const { return utf16 ? (length + 1) / 2 : length; }
  uint8_t at(uint32_t i) const {
    if (!utf16) return bytes[i];
    return 2 * i + 1 < length ? bytes[2 * i + 1] : 0;
  }
};

// Builds the font's name from name id 6 plus, unless the style starts with "Regular", a comma and
// the style from id 2 without its spaces: "Sample" and "Bold Italic" give "Sample,BoldItalic". A
// font lacking either string is refused.
int32_t Loader::readName() {
  TableBytes b;
  const int32_t rc = readTable(sfntTag("name"), &b);
  if (rc != 0) return rc;
  if (!b.has(0, 6)) return kSubsetInvalid;
  t_->nameFormat = b.u16(0);
  const uint16_t count = b.u16(2);
  t_->nameStringOffset = b.u16(4);
  if (!b.has(6, 12ull * count)) return kSubsetInvalid;
  if (!t_->nameRecords.allocate(count)) return kSubsetReadFailed;
  t_->nameCount = count;
  const SubsetTableRecord* rec = find(sfntTag("name"));
  // The lookup cannot fail here, as readTable has just found the same record.
  t_->nameOffset = rec->offset;
  t_->nameLength = rec->length;
  NamePick ps[2], style[2];  // [0] Macintosh, [1] Windows
  for (uint16_t i = 0; i < count; ++i) {
    const uint64_t r = 6ull + 12ull * i;
    SubsetNameRecord& n = t_->nameRecords[i];
    n = {b.u16(r), b.u16(r + 2), b.u16(r + 4), b.u16(r + 6), b.u16(r + 8), b.u16(r + 10)};
    int which = -1;
    if (n.platformID == 3 && n.encodingID == 1 && n.languageID == 0x0409) which = 1;
    if (n.platformID == 1 && n.encodingID == 0) which = 0;
    // Every record is stored above, but only these two ids in the two accepted platform and
    // encoding pairs compete for the font's name.
    if (which < 0 || (n.nameID != 6 && n.nameID != 2)) continue;
    const uint64_t at = static_cast<uint64_t>(t_->nameStringOffset) + n.offset;
    if (!b.has(at, n.length)) continue;  // a string outside the table is no name
    NamePick& pick = (n.nameID == 6 ? ps : style)[which];
    // A later record of the same kind replaces an earlier one.
    pick = {b.bytes.get() + at, n.length, which == 1, true};
  }
  // Macintosh strings go first. Name and style are chosen separately, so they may come from
  // different platforms.
  const NamePick* name = ps[0].found ? &ps[0] : (ps[1].found ? &ps[1] : nullptr);
  const NamePick* st = style[0].found ? &style[0] : (style[1].found ? &style[1] : nullptr);
  if (name == nullptr || st == nullptr) return kSubsetInvalid;
  // Name and style together may have at most 119 characters: 60 + 60 + 8 = 128 is refused. That
  // leaves room in the 128-byte buffers for the comma and the final zero.
  if (static_cast<uint64_t>(name->chars()) + st->chars() + 8 > 127) return kSubsetInvalid;
  char* out = t_->nameBuffer;
  uint32_t len = 0;
  for (uint32_t i = 0; i < name->chars() && len < 127; ++i) out[len++] = static_cast<char>(name->at(i));
  // Zero-filled, so the text is terminated for the string functions below without a separate
  // write.
  char styleText[128] = {};
  for (uint32_t i = 0; i < st->chars() && i < 127; ++i) styleText[i] = static_cast<char>(st->at(i));
  if (std::strncmp(styleText, "Regular", 7) != 0) {
    if (len < 127) out[len++] = ',';
    for (uint32_t i = 0; styleText[i] != 0 && len < 127; ++i) {
      if (styleText[i] != ' ') out[len++] = styleText[i];
    }
  }
  out[len] = 0;
  const char* ital = std::strstr(styleText, "Ital");
  if (ital != nullptr && std::strstr(ital + 4, "ic") != nullptr) s_->flags |= 64;
  if (std::strstr(styleText, "Bold") != nullptr) s_->flags |= 0x40000;
  // Copies as many bytes as fontName holds, not just the string, so nameBuffer must be at least as
  // large.
  std::memcpy(s_->fontName, out, sizeof s_->fontName);
  s_->fontName[127] = 0;
  return 0;
}

// These tables may be missing or short without failing the load; the fields they would set then
// keep the zeros from clearFields.
void Loader::readOptional() {
  const uint16_t upm = t_->head.unitsPerEm;
  TableBytes os2;
  if (readTable(sfntTag("OS/2"), &os2) == 0 && os2.has(20, 12)) {
    std::memcpy(t_->os2Panose, os2.bytes.get() + 20, 12);
    if (t_->os2Panose[0] == 1 || t_->os2Panose[0] == 4) s_->flags |= 2;
    // Tested apart from the fields above, so a table that ends before byte 78 still supplies
    // those.
    if (os2.has(74, 4)) {
      // These two are unsigned in the table, so unlike the "hhea" values they are scaled without a
      // signed cast.
      s_->winAscent = clampU16(scaleToThousandths(os2.u16(74), upm));
      s_->winDescent = clampU16(scaleToThousandths(os2.u16(76), upm));
    }
  }
  TableBytes vhea;
  if (readTable(sfntTag("vhea"), &vhea) == 0 && vhea.has(34, 2)) {
    s_->vertAscent = clampI16(scaleToThousandths(static_cast<int16_t>(vhea.u16(4)), upm));
    s_->vertDescent = clampI16(scaleToThousandths(static_cast<int16_t>(vhea.u16(6)), upm));
    t_->numOfLongVerMetrics = std::min(vhea.u16(34), t_->numGlyphs);
    // A failed read drops the vertical metrics, and verticalAdvance answers 1000 when there are
    // none.
    if (readMetrics(sfntTag("vmtx"), t_->numOfLongVerMetrics, &t_->vMetrics) != 0) t_->vMetrics.reset();
  }
}

// The top of the bounding box of the glyph the cmap gives for code, scaled.
int16_t Loader::glyphTop(uint32_t code) const {
  const uint16_t g = s_->glyphForCharCmap(static_cast<uint16_t>(code));
  uint64_t at;
  uint32_t length;
  // Glyph 0 means the font lacks the character. A glyph without an outline has no data, and under
  // 10 bytes there is no complete header to take the box from; both give 0.
  if (g == 0 || !subsetGlyphRange(t_, g, &at, &length) || length < 10) return 0;
  uint8_t box[10];
  if (!readAt(stream_, static_cast<int64_t>(at), box, 10)) return 0;
  // The header is a contour count and then xMin, yMin, xMax and yMax, two bytes each, so the top
  // is at byte 8.
  return clampI16(scaleToThousandths(static_cast<int16_t>(be16(box + 8)), t_->head.unitsPerEm));
}

// The order matters: "head" gives the units and the offset format, "maxp" the glyph count, and the
// later readers use them. A failed step ends the load with its code.
int32_t Loader::loadAt(int64_t offset) {
  int32_t rc;
  if ((rc = readDirectory(offset)) != 0) return rc;
  if ((rc = readHead()) != 0) return rc;
  if ((rc = readMaxp()) != 0) return rc;
  if ((rc = readHhea()) != 0) return rc;
  if ((rc = readCmap()) != 0) return rc;
  if ((rc = readMetrics(sfntTag("hmtx"), t_->numberOfHMetrics, &t_->hMetrics)) != 0) return rc;
  if ((rc = readLoca()) != 0) return rc;
  if ((rc = readName()) != 0) return rc;
  readOptional();
  if (const SubsetTableRecord* glyf = find(sfntTag("glyf"))) {
    // Must be set before glyphTop is called, because subsetGlyphRange finds nothing while the
    // offset is 0. A font without this table still loads, with both heights left at 0.
    t_->glyfOffset = glyf->offset;
    t_->glyfLength = glyf->length;
    s_->capHeight = glyphTop('H');
    s_->xHeight = glyphTop('x');
  }
  // Entry 0 exists because readMaxp refuses a font without glyphs and "hmtx" is required.
  s_->defaultWidth = clampU16(scaleToThousandths(t_->hMetrics[0].advance, t_->head.unitsPerEm));
  return 0;
}

}  // namespace

// Starts from fresh tables, so whatever an earlier load left is gone even when this one fails. The
// outcome is also kept in loadCode.
Status TrueTypeSubsetter::load(IoStream* stream) {
  VEX_TRY(init());
  if (stream == nullptr) return finishLoad(kSubsetReadFailed);
  // The stream is kept, not just read here: markGlyphUsed reads composite glyphs from it later, so
  // it must outlive the use of these tables.
  tables->source = stream;
  // Needed before loadAt, since readDirectory checks each kept table against it.
  tables->sourceSize = stream->getSize();
  Loader loader(this, stream);
  return finishLoad(loader.loadAt(0));
}

Status TrueTypeSubsetter::loadFace(IoStream* stream, int32_t faceIndex) {
  VEX_TRY(init());
  if (stream == nullptr) return finishLoad(kSubsetReadFailed);
  tables->source = stream;
  tables->sourceSize = stream->getSize();
  uint8_t head[12];
  if (!readAt(stream, 0, head, 4)) return finishLoad(kSubsetReadFailed);
  if (be32(head) != sfntTag("ttcf")) return finishLoad(kSubsetNotCollection);
  if (!readAt(stream, 8, head + 8, 4)) return finishLoad(kSubsetReadFailed);
  // The sign is tested before the cast, which would turn -1 into a large index.
  if (faceIndex < 0 || static_cast<uint32_t>(faceIndex) >= be32(head + 8)) return finishLoad(kSubsetNoSuchFace);
  uint8_t at[4];
  // Face offsets are 4 bytes each after a 12-byte header, so face 2 has its offset at byte 20.
  if (!readAt(stream, 12 + 4 * static_cast<int64_t>(faceIndex), at, 4)) return finishLoad(kSubsetReadFailed);
  Loader loader(this, stream);
  return finishLoad(loader.loadAt(be32(at)));
}

// Picks the loader by the first four bytes. For a single font faceIndex is ignored. A null or
// unreadable stream also goes to load(), which records the failure in the usual way.
Status TrueTypeSubsetter::loadAny(IoStream* stream, int32_t faceIndex) {
  uint8_t tag[4];
  if (stream != nullptr && readAt(stream, 0, tag, 4) && be32(tag) == sfntTag("ttcf")) {
    return loadFace(stream, faceIndex);
  }
  return load(stream);
}

}  // namespace vex
