/*
 * Builds and runs the Huffman decoding used by JBIG2 segments. A table starts as a list of lines,
 * either one of the constant standard ones or one parsed from a tables segment, and
 * buildHuffmanTable turns it into a lookup array plus a list of codes too long for it.
 * huffmanDecode then peeks at the reader's next bits, tries the array first and the list second,
 * and advances the shared bit position. The position of a line within its list carries meaning, so
 * parser, constants and builder must agree on the order.
 */
#include "filters/jbig2/jbig2_huffman.h"

#include <cstring>

#include "base/mem.h"

namespace vex {

namespace {

// Standard tables. Tables without a lower range line carry a placeholder
// {0, 32, -1} in its position (and B.14 one for the upper range line too).
const HuffmanLine kB1[] = {{1, 4, 0}, {2, 8, 16}, {3, 16, 272}, {0, 32, -1}, {3, 32, 65808}};
// The builder finds the lower range line by counting from the end: third from last with an OOB
// line, as here, and second from last without one. That is why the placeholder cannot be dropped.
const HuffmanLine kB2[] = {{1, 0, 0}, {2, 0, 1}, {3, 0, 2}, {4, 3, 3}, {5, 6, 11}, {0, 32, -1}, {6, 32, 75}, {6, 0, 0}};
const HuffmanLine kB3[] = {{8, 8, -256}, {1, 0, 0}, {2, 0, 1},      {3, 0, 2}, {4, 3, 3},
                           {5, 6, 11},   {8, 32, -257}, {7, 32, 75}, {6, 0, 0}};
const HuffmanLine kB4[] = {{1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 3, 4}, {5, 6, 12}, {0, 32, -1}, {5, 32, 76}};
const HuffmanLine kB5[] = {{7, 8, -255}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 3, 4}, {5, 6, 12}, {7, 32, -256}, {6, 32, 76}};
const HuffmanLine kB6[] = {{5, 10, -2048}, {4, 9, -1024}, {4, 8, -512}, {4, 7, -256}, {5, 6, -128},
                           {5, 5, -64},    {4, 5, -32},   {2, 7, 0},    {3, 7, 128},  {3, 8, 256},
                           {4, 9, 512},    {4, 10, 1024}, {6, 32, -2049}, {6, 32, 2048}};
const HuffmanLine kB7[] = {{4, 9, -1024}, {3, 8, -512}, {4, 7, -256}, {5, 6, -128}, {5, 5, -64},
                           {4, 5, -32},   {4, 5, 0},    {5, 5, 32},   {5, 6, 64},   {4, 7, 128},
                           {3, 8, 256},   {3, 9, 512},  {3, 10, 1024}, {5, 32, -1025}, {5, 32, 2048}};
const HuffmanLine kB8[] = {{8, 3, -15}, {9, 1, -7},   {8, 1, -5},   {9, 0, -3},    {7, 0, -2},   {4, 0, -1},
                           {2, 1, 0},   {5, 0, 2},    {6, 0, 3},    {3, 4, 4},     {6, 1, 20},   {4, 4, 22},
                           {4, 5, 38},  {5, 6, 70},   {5, 7, 134},  {6, 7, 262},   {7, 8, 390},  {6, 10, 646},
                           {9, 32, -16}, {9, 32, 1670}, {2, 0, 0}};
const HuffmanLine kB9[] = {{8, 4, -31}, {9, 2, -15}, {8, 2, -11}, {9, 1, -7},   {7, 1, -5},   {4, 1, -3},
                           {3, 1, -1},  {3, 1, 1},   {5, 1, 3},   {6, 1, 5},    {3, 5, 7},    {6, 2, 39},
                           {4, 5, 43},  {4, 6, 75},  {5, 7, 139}, {5, 8, 267},  {6, 8, 523},  {7, 9, 779},
                           {6, 11, 1291}, {9, 32, -32}, {9, 32, 3339}, {2, 0, 0}};
const HuffmanLine kB10[] = {{7, 4, -21}, {8, 0, -5},  {7, 0, -4},   {5, 0, -3},   {2, 2, -2},    {5, 0, 2},
                            {6, 0, 3},   {7, 0, 4},   {8, 0, 5},    {2, 6, 6},    {5, 5, 70},    {6, 5, 102},
                            {6, 6, 134}, {6, 7, 198}, {6, 8, 326},  {6, 9, 582},  {6, 10, 1094}, {7, 11, 2118},
                            {8, 32, -22}, {8, 32, 4166}, {2, 0, 0}};
const HuffmanLine kB11[] = {{1, 0, 1},  {2, 1, 2},  {4, 0, 4},  {4, 1, 5},  {5, 1, 7},  {5, 2, 9},  {6, 2, 13},
                            {7, 2, 17}, {7, 3, 21}, {7, 4, 29}, {7, 5, 45}, {7, 6, 77}, {0, 32, -1}, {7, 32, 141}};
// The final zero-length line keeps the count right. Without it, the second line from the end would
// be {8, 32, 73}, and that upper range would count downwards.
const HuffmanLine kB12[] = {{1, 0, 1},  {2, 0, 2},  {3, 1, 3},  {5, 0, 5},  {5, 1, 6},   {6, 1, 8},   {7, 0, 10},
                            {7, 1, 11}, {7, 2, 13}, {7, 3, 17}, {7, 4, 25}, {8, 5, 41}, {8, 32, 73}, {0, 32, -1},
                            {0, 32, 0}};
const HuffmanLine kB13[] = {{1, 0, 1},  {3, 0, 2},  {4, 0, 3},  {5, 0, 4},  {4, 1, 5},   {3, 3, 7},   {6, 1, 15},
                            {6, 2, 17}, {6, 3, 21}, {6, 4, 29}, {6, 5, 45}, {7, 6, 77}, {0, 32, -1}, {7, 32, 141}};
const HuffmanLine kB14[] = {{3, 0, -2}, {3, 0, -1}, {1, 0, 0}, {3, 0, 1}, {3, 0, 2}, {0, 32, -1}, {0, 32, 3}};
const HuffmanLine kB15[] = {{7, 4, -24}, {6, 2, -8}, {5, 1, -4}, {4, 0, -2}, {3, 0, -1}, {1, 0, 0},   {3, 0, 1},
                            {4, 0, 2},   {5, 1, 3},  {6, 2, 5},  {7, 4, 9},  {7, 32, -25}, {7, 32, 25}};

// The cast only satisfies the field type. These lines are constants, so a spec made here must not
// be passed to freeHuffmanTableSpec, which frees both the lines and the spec.
#define TABLE(lines, oob) {oob, (uint32_t)(sizeof(lines) / sizeof(lines[0])), const_cast<HuffmanLine*>(lines)}
const HuffmanTableSpec kStandard[15] = {
    TABLE(kB1, 0),  TABLE(kB2, 1),  TABLE(kB3, 1),  TABLE(kB4, 0),  TABLE(kB5, 0),
    TABLE(kB6, 0),  TABLE(kB7, 0),  TABLE(kB8, 1),  TABLE(kB9, 1),  TABLE(kB10, 1),
    TABLE(kB11, 0), TABLE(kB12, 0), TABLE(kB13, 0), TABLE(kB14, 0), TABLE(kB15, 0),
};
#undef TABLE

// Caps the lookup array at 65536 entries per table.
const int kMaxLookupBits = 16;

// Returns the next 32 bits without consuming them, with zeros past the data. Five bytes are needed
// because a window starting mid-byte can span 39 bits. At bit offset 3 the 40-bit value is shifted
// right by 5, and the cast drops the 3 bits already used.
inline uint32_t peek32(const HuffmanReader* r) {
  uint64_t byte = r->bitPos >> 3;
  uint64_t w = 0;
  for (int i = 0; i < 5; i++) w = (w << 8) | (byte + i < r->length ? r->data[byte + i] : 0);
  return (uint32_t)(w >> (8 - (r->bitPos & 7)));
}

// Bit fields of a tables segment; fields past the data read as all ones.
struct FieldReader {
  const uint8_t* data;
  uint32_t length;
  uint64_t bitPos;
};

// Reads most significant bit first. The position keeps advancing past the end, so a 3-bit field
// wholly beyond the data yields 7.
uint32_t readField(FieldReader* r, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; i++, r->bitPos++) {
    uint64_t byte = r->bitPos >> 3;
    int bit = byte < r->length ? (r->data[byte] >> (7 - (r->bitPos & 7))) & 1 : 1;
    v = (v << 1) | (uint32_t)bit;
  }
  return v;
}

}  // namespace

const HuffmanTableSpec* standardHuffmanTable(int n) { return (n >= 1 && n <= 15) ? &kStandard[n - 1] : nullptr; }

const HuffmanDecodeTable* standardDecodeTable(int n) {
  struct Built {
    const HuffmanDecodeTable* tables[15];
  };
  // The function-local static is initialised once, even with concurrent first callers. The tables
  // stay for the life of the process, and so does a null left by a failed build.
  static const Built built = [] {
    Built b;
    for (int i = 0; i < 15; i++) b.tables[i] = buildHuffmanTable(&kStandard[i]);
    return b;
  }();
  return (n >= 1 && n <= 15) ? built.tables[n - 1] : nullptr;
}

// Assigns canonical codes: shorter codes come first, and codes of equal length follow line order.
// Codes of up to 16 bits fill ranges of the lookup array, and longer ones go to longCodes. The
// caller owns the result and releases it with freeHuffmanDecodeTable.
HuffmanDecodeTable* buildHuffmanTable(const HuffmanTableSpec* spec) {
  const uint32_t n = spec->lineCount;
  const HuffmanLine* lines = spec->lines;
  const int64_t lowerIndex = (int64_t)n - (spec->htoob ? 3 : 2);
  const int64_t oobIndex = spec->htoob ? (int64_t)n - 1 : -1;
  uint32_t lenCount[33] = {0};
  int lenMax = 0;
  uint32_t logSize = 0, longCount = 0;
  for (uint32_t i = 0; i < n; i++) {
    int p = lines[i].prefLen, r = lines[i].rangeLen;
    if (p < 0 || p > 32 || r < 0 || r > 32) return nullptr;
    // Lines without a code are not counted, so lenCount[0] stays 0, as the code assignment below
    // relies on for length 1.
    if (p == 0) continue;
    lenCount[p]++;
    if (p > lenMax) lenMax = p;
    // If prefix and range bits fit in 16 together, the lookup resolves both at once; otherwise it
    // covers just the prefix. In B.1 the line {2, 8, 16} needs 10 bits, while {3, 16, 272} would
    // need 19 and so counts as 3. The largest such need sets logSize.
    int lts = p + r <= kMaxLookupBits ? p + r : p;
    if (lts <= kMaxLookupBits) {
      if ((uint32_t)lts > logSize) logSize = (uint32_t)lts;
    } else {
      longCount++;
    }
  }
  HuffmanDecodeTable* t = static_cast<HuffmanDecodeTable*>(memCalloc(1, sizeof(HuffmanDecodeTable)));
  if (!t) return nullptr;
  t->logSize = logSize;
  t->entries = static_cast<HuffmanEntry*>(memCalloc((size_t)1 << logSize, sizeof(HuffmanEntry)));
  t->longCodes = longCount ? static_cast<HuffmanLongCode*>(memCalloc(longCount, sizeof(HuffmanLongCode))) : nullptr;
  if (!t->entries || (longCount && !t->longCodes)) {
    freeHuffmanDecodeTable(t);
    return nullptr;
  }
  uint64_t firstCode = 0;
  for (int len = 1; len <= lenMax; len++) {
    // For B.1, with lengths 1, 2, 3 and 3, the first codes are 0, then (0 + 1) << 1 = 10 binary,
    // then (2 + 1) << 1 = 110 binary, and the second 3-bit code is 111.
    firstCode = (firstCode + lenCount[len - 1]) << 1;
    uint64_t code = firstCode;
    for (uint32_t i = 0; i < n; i++) {
      const HuffmanLine& line = lines[i];
      if (line.prefLen != len) continue;
      if (code >> len) {  // more codes of this length than fit: no prefix code
        freeHuffmanDecodeTable(t);
        return nullptr;
      }
      uint8_t flags = 0;
      if ((int64_t)i == oobIndex) flags |= HUFF_FLAG_OOB;
      if ((int64_t)i == lowerIndex) flags |= HUFF_FLAG_LOWER;
      // True for exactly the codes counted in longCount: a prefix of at most 16 bits never exceeds
      // logSize, and logSize never exceeds 16.
      if ((uint32_t)len > logSize) {
        t->longCodes[t->longCount++] = HuffmanLongCode{(uint32_t)code, line.prefLen, line.rangeLen, line.rangeLow, flags};
      } else {
        // Every index that begins with this code gets an entry, so the bits after the code do not
        // matter to the lookup. In B.1, where logSize is 10, code 10 binary fills entries 512 to
        // 767.
        uint64_t start = code << (logSize - len);
        uint64_t end = (code + 1) << (logSize - len);
        bool folded = line.prefLen + line.rangeLen <= kMaxLookupBits;
        for (uint64_t j = start; j < end; j++) {
          HuffmanEntry& e = t->entries[j];
          e.flags = flags;
          if (folded) {
            // The shift discards index bits that belong to whatever follows this value. In B.1 the
            // line {1, 4, 0} has shift 10 - 1 - 4 = 5, so entry 96 gives offset 3, value 3 and 5
            // bits to consume.
            int shift = (int)logSize - len - line.rangeLen;
            int64_t offset = (int64_t)((j - start) >> shift);
            int64_t v = (flags & HUFF_FLAG_LOWER) ? (int64_t)line.rangeLow - offset : (int64_t)line.rangeLow + offset;
            e.value = (int32_t)v;
            e.codeLength = (uint8_t)(len + line.rangeLen);
            e.rangeLength = 0;
          } else {
            // The range does not fit in the index, so huffmanDecode reads its bits separately
            // after the prefix.
            e.value = line.rangeLow;
            e.codeLength = (uint8_t)len;
            e.rangeLength = (uint8_t)line.rangeLen;
          }
        }
      }
      code++;
    }
  }
  return t;
}

void freeHuffmanDecodeTable(HuffmanDecodeTable* table) {
  if (!table) return;
  memFree(table->entries);
  memFree(table->longCodes);
  memFree(table);
}

void freeHuffmanTableSpec(HuffmanTableSpec* spec) {
  if (!spec) return;
  memFree(spec->lines);
  memFree(spec);
}

uint32_t huffmanReadBits(HuffmanReader* reader, int n) {
  // Zero has to return early, because shifting a 32-bit value by 32 is undefined.
  if (n <= 0) return 0;
  uint32_t v = peek32(reader) >> (32 - n);
  reader->bitPos += (uint32_t)n;
  return v;
}

// Rounds up to a byte boundary: 9 becomes 16, while 8 stays 8.
void huffmanSkipToByte(HuffmanReader* reader) { reader->bitPos = (reader->bitPos + 7) & ~(uint64_t)7; }

int huffmanDecode(HuffmanReader* reader, const HuffmanDecodeTable* table, int64_t* value) {
  int64_t low;
  int rangeLen;
  uint8_t flags;
  const HuffmanEntry* e = nullptr;
  // With no short codes logSize is 0, and the shift below would be by 32 bits.
  if (table->logSize) {
    e = &table->entries[peek32(reader) >> (32 - table->logSize)];
    // An empty entry means no short code matches; the bits may still begin a long one.
    if (e->codeLength == 0) e = nullptr;
  }
  if (e) {
    reader->bitPos += e->codeLength;
    low = e->value;
    rangeLen = e->rangeLength;
    flags = e->flags;
  } else {
    uint32_t window = peek32(reader);
    const HuffmanLongCode* match = nullptr;
    for (uint32_t i = 0; i < table->longCount && !match; i++) {
      const HuffmanLongCode& c = table->longCodes[i];
      if ((uint64_t)window >> (32 - c.prefLen) == c.code) match = &c;
    }
    // Nothing has been consumed at this point, so the reader still stands at the bad code.
    if (!match) return -1;
    reader->bitPos += (uint32_t)match->prefLen;
    low = match->rangeLow;
    rangeLen = match->rangeLen;
    flags = match->flags;
  }
  // Zero for folded entries, whose value already includes the offset. Lower range lines count
  // down: in B.3, an offset of 5 from -257 gives -262.
  int64_t offset = rangeLen ? (int64_t)huffmanReadBits(reader, rangeLen) : 0;
  *value = (flags & HUFF_FLAG_LOWER) ? low - offset : low + offset;
  if (flags & HUFF_FLAG_OOB) {
    *value = 0;
    // The OOB code's own bits have been consumed by now, so decoding can go on with the next
    // value.
    return 1;
  }
  return 0;
}

int decodeTableSegment(Jbig2Segment* segment, Jbig2Context*, SegmentCursor* cursor) {
  uint8_t flags;
  uint32_t low32, high32;
  // Nine header bytes plus at least one byte of lines, which is why the three reads below go
  // unchecked.
  if (cursor->left < 10) return JB2_STOP;
  cursorReadU8(cursor, &flags);
  cursorReadU32(cursor, &low32);
  cursorReadU32(cursor, &high32);
  const int htoob = flags & 1;
  // Both field widths are stored less one, so each is between 1 and 8 bits.
  const int htps = ((flags >> 1) & 7) + 1;
  const int htrs = ((flags >> 4) & 7) + 1;
  const int64_t htlow = (int32_t)low32, hthigh = (int32_t)high32;
  const uint64_t bits = (uint64_t)cursor->left * 8;
  if ((uint64_t)htps >= bits || (htlow < hthigh && (uint64_t)htrs >= bits)) return JB2_STOP;
  // Every range line takes htps + htrs bits of the data; the three closing
  // lines come on top.
  const uint64_t capacity = bits / (uint64_t)(htps + htrs) + 3;
  // From here until the spec is stored in the segment, both blocks belong to this function, and
  // each failure path frees them.
  HuffmanTableSpec* spec = static_cast<HuffmanTableSpec*>(memCalloc(1, sizeof(HuffmanTableSpec)));
  HuffmanLine* lines = static_cast<HuffmanLine*>(memAlloc((size_t)capacity * sizeof(HuffmanLine)));
  if (!spec || !lines) {
    memFree(spec);
    memFree(lines);
    return JB2_STOP;
  }
  FieldReader r{cursor->ptr, cursor->left, 0};
  uint32_t count = 0;
  int64_t cur = htlow;
  bool ok = true;
  while (cur < hthigh) {
    // Keeps three slots free for the closing lines. It also ends the loop once the data cannot
    // hold another range line, even though readField would go on supplying ones.
    if (count + 3 >= capacity) {
      ok = false;
      break;
    }
    int32_t p = (int32_t)readField(&r, htps);
    int32_t len = (int32_t)readField(&r, htrs);
    // Values are 32-bit: a wider range cannot be read.
    if (len > 32) {
      ok = false;
      break;
    }
    lines[count++] = HuffmanLine{p, len, (int32_t)cur};
    // Each range starts where the last one ended: from 0 with a 3-bit length, the next begins at
    // 8. The 64-bit sum leaves room for a step of 2^32.
    cur += (int64_t)1 << len;
  }
  if (!ok) {
    memFree(lines);
    memFree(spec);
    return JB2_STOP;
  }
  // The closing lines must be appended as lower, upper, OOB. Their prefix lengths are read in that
  // order, and the builder recognises the lines by their place.
  lines[count++] = HuffmanLine{(int32_t)readField(&r, htps), 32, (int32_t)(uint32_t)(htlow - 1)};
  lines[count++] = HuffmanLine{(int32_t)readField(&r, htps), 32, (int32_t)hthigh};
  if (htoob) lines[count++] = HuffmanLine{(int32_t)readField(&r, htps), 0, 0};
  void* shrunk = memRealloc(lines, (size_t)count * sizeof(HuffmanLine));
  // If shrinking fails, the original larger block is still valid and is kept.
  spec->lines = shrunk ? static_cast<HuffmanLine*>(shrunk) : lines;
  spec->lineCount = count;
  spec->htoob = htoob;
  // An earlier table is replaced only after the new one is complete.
  freeHuffmanTableSpec(segment->table);
  segment->table = spec;
  return JB2_OK;
}

// The stored pointers are borrowed from the referred-to segments, so they hold only while those
// segments keep their tables. A segment that refers to itself is passed over.
uint32_t collectUserTables(Jbig2Segment* segment, Jbig2Context* context, const HuffmanTableSpec** out, uint32_t max) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < segment->referredCount && n < max; i++) {
    Jbig2Segment* s = findSegment(context, segment->referred[i]);
    if (s && s != segment && segmentType(s) == SEG_TABLES && s->table) out[n++] = s->table;
  }
  return n;
}

}  // namespace vex
