/*
 * Rearranges JBIG2 segments without decoding them. Both functions walk the data by parsing segment
 * headers into spans of offsets and lengths, then copy the bytes into output buffers sized in
 * advance. Declared data lengths are cut to the bytes that really remain, so a truncated last
 * segment is copied as far as it goes.
 */
#include "filters/jbig2/jbig2_file.h"

#include <cstring>

#include "base/grow_array.h"
#include "base/mem.h"
#include "base/mem_block.h"
#include "filters/jbig2/jbig2_segment.h"

namespace vex {

namespace {

const uint8_t kFileId[8] = {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A};

struct Span {
  uint32_t headerOffset, headerLength, dataLength, pageAssociation;
  int type;
};

// Appends bytes to a memAlloc buffer of known capacity.
struct Out {
  uint8_t* p;
  uint32_t n;
  // Does no bounds check: callers must make sure that everything they put fits the block.
  void put(const uint8_t* src, uint32_t len) {
    if (len) std::memcpy(p + n, src, len);
    n += len;
  }
};

// Reads one header at offset; false when none fits.
bool headerAt(const uint8_t* data, uint32_t length, uint32_t offset, Span* span) {
  SegmentCursor c = makeSegmentCursor(data + offset, length - offset);
  Jbig2Segment s;
  if (!parseSegmentHeader(&s, &c)) return false;
  // Parsing leaves a list of referred segments in s; only the plain numbers are needed here.
  memFree(s.referred);
  *span = Span{offset, s.headerLength, s.dataLength, s.pageAssociation, segmentType(&s)};
  return true;
}

}  // namespace

uint8_t* jbig2FileToEmbedded(const uint8_t* data, uint32_t length, uint32_t* outLength) {
  *outLength = 0;
  if (length < 9 || std::memcmp(data, kFileId, 8) != 0) {
    // Asking for at least one byte keeps empty input from looking like a failed allocation.
    uint8_t* copy = static_cast<uint8_t*>(memAlloc(length ? length : 1));
    if (copy && length) std::memcpy(copy, data, length);
    if (copy) *outLength = length;
    return copy;
  }
  const uint8_t flags = data[8];
  // The 8 identifier bytes and the flags make 9; a page count, when present, adds 4 more.
  uint32_t offset = (flags & 2) ? 9 : 13;  // bit 1: number of pages unknown
  if (offset > length) return nullptr;
  MemBlock<uint8_t> out;
  if (!out.allocate(length - offset)) return nullptr;
  if (flags & 1) {  // sequential: the segments follow as they are
    std::memcpy(out.get(), data + offset, length - offset);
    *outLength = length - offset;
    return out.release();
  }
  // Random access: every header first (up to the end-of-file segment), then
  // the data parts in the same order.
  GrowArray<Span> spans;
  uint64_t dataTotal = 0;
  uint32_t pos = offset;
  while (pos < length) {
    Span s;
    if (!headerAt(data, length, pos, &s)) break;
    if (!spans.append(s)) return nullptr;
    pos += s.headerLength;
    dataTotal += s.dataLength;
    // Without an end-of-file segment, the headers are over once the declared data would fill the
    // rest: at position 40 of 100, a total of 60 leaves no room for another header. The 64-bit
    // total keeps large declared lengths from wrapping.
    if (s.type == SEG_END_OF_FILE || dataTotal >= (uint64_t)(length - pos)) break;
  }
  // The block holds length - offset bytes, which is enough: the headers come from before pos, and
  // the data parts together are cut to what follows it.
  Out o{out.get(), 0};
  uint64_t dataPos = pos;
  for (const Span& s : spans) {
    o.put(data + s.headerOffset, s.headerLength);
    uint64_t n = s.dataLength;
    if (n > length - dataPos) n = length - dataPos;
    o.put(data + dataPos, (uint32_t)n);
    dataPos += n;
  }
  *outLength = o.n;
  return out.release();
}

bool jbig2SplitGlobals(const uint8_t* data, uint32_t length, uint8_t** globals, uint32_t* globalsLength,
                       uint8_t** page, uint32_t* pageLength) {
  *globals = static_cast<uint8_t*>(memAlloc(length ? length : 1));
  *page = static_cast<uint8_t*>(memAlloc(length ? length : 1));
  *globalsLength = *pageLength = 0;
  if (!*globals || !*page) {
    // One of the two may have been allocated, so both are freed and nulled and the caller has
    // nothing to release.
    memFree(*globals);
    memFree(*page);
    *globals = *page = nullptr;
    return false;
  }
  // Each block has the full input size because all segments may go to the same side.
  Out g{*globals, 0}, p{*page, 0};
  uint32_t pos = 0;
  while (pos < length) {
    Span s;
    if (!headerAt(data, length, pos, &s)) break;
    uint64_t n = s.dataLength;
    if (n > length - pos - s.headerLength) n = length - pos - s.headerLength;
    uint32_t total = s.headerLength + (uint32_t)n;
    // End-of-file segments are not copied, but pos still moves past them.
    if (s.type != SEG_END_OF_FILE) (s.pageAssociation == 0 ? g : p).put(data + pos, total);
    pos += total;
  }
  *globalsLength = g.n;
  *pageLength = p.n;
  return true;
}

}  // namespace vex
