// Huffman side of JBIG2: code table lines, the standard tables B.1-B.15, the
// lookup-table builder and decoder, the bit reader and the tables segment.
#pragma once

#include <cstdint>

#include "filters/jbig2/jbig2_cursor.h"
#include "filters/jbig2/jbig2_segment.h"

namespace vex {

struct HuffmanLine {
  int32_t prefLen;  // 0: the line has no code
  int32_t rangeLen;
  int32_t rangeLow;
};

// Ordinary lines, then the lower and upper range lines, then (with htoob)
// the OOB line.
struct HuffmanTableSpec {
  int32_t htoob;
  uint32_t lineCount;
  HuffmanLine* lines;  // owned for user tables; standard tables are constant
};

enum : uint8_t { HUFF_FLAG_OOB = 1, HUFF_FLAG_LOWER = 2 };

struct HuffmanEntry {
  int32_t value;
  uint8_t codeLength;   // bits to consume; 0: no code here
  uint8_t rangeLength;  // extra bits still to read
  uint8_t flags;
};

// A code of more than 16 bits, matched one by one after the lookup misses.
struct HuffmanLongCode {
  uint32_t code;
  int32_t prefLen;
  int32_t rangeLen;
  int32_t rangeLow;
  uint8_t flags;
};

struct HuffmanDecodeTable {
  uint32_t logSize;  // 0-16
  HuffmanEntry* entries;  // 2^logSize rows
  uint32_t longCount;
  HuffmanLongCode* longCodes;
};

struct HuffmanReader {
  const uint8_t* data;
  uint32_t length;
  uint64_t bitPos;
};

inline HuffmanReader makeHuffmanReader(const SegmentCursor* cursor) { return HuffmanReader{cursor->ptr, cursor->left, 0}; }

// Standard table B.n for n in 1..15, else null.
const HuffmanTableSpec* standardHuffmanTable(int n);

// The lookup table of standard table B.n (n in 1..15), built once and
// shared; never freed by its users. Null for other n.
const HuffmanDecodeTable* standardDecodeTable(int n);

// Lookup table for spec, or null when its codes do not form a prefix code
// or a line is out of range.
HuffmanDecodeTable* buildHuffmanTable(const HuffmanTableSpec* spec);
void freeHuffmanDecodeTable(HuffmanDecodeTable* table);
void freeHuffmanTableSpec(HuffmanTableSpec* spec);

// Decodes one value: 0 with *value set, 1 for OOB, -1 for a bit string that
// is no code of the table.
int huffmanDecode(HuffmanReader* reader, const HuffmanDecodeTable* table, int64_t* value);

// n raw bits (0-32), zeros past the data.
uint32_t huffmanReadBits(HuffmanReader* reader, int n);
void huffmanSkipToByte(HuffmanReader* reader);
inline uint64_t huffmanBytePosition(const HuffmanReader* r) { return (r->bitPos + 7) >> 3; }
// True once bits past the end of the data have been consumed.
inline bool huffmanExhausted(const HuffmanReader* r) { return r->bitPos > (uint64_t)r->length * 8; }

// Tables segment (type 53): the table becomes the segment's result; 0, or
// -1 when the segment is short or its table is malformed.
int decodeTableSegment(Jbig2Segment* segment, Jbig2Context* context, SegmentCursor* cursor);

// The tables segments among the segment's referred-to segments, in order.
// Returns how many were stored in out (at most max).
uint32_t collectUserTables(Jbig2Segment* segment, Jbig2Context* context, const HuffmanTableSpec** out, uint32_t max);

}  // namespace vex
