// Segment records, page records and the decoding context of a JBIG2 stream
// (embedded organisation: segments one after the other, no file header),
// the segment loop and the composition of regions onto the page.
#pragma once

#include <cstdint>

#include "base/grow_array.h"
#include "base/status.h"

#include "filters/jbig2/jbig2_bitmap.h"
#include "filters/jbig2/jbig2_cursor.h"

namespace vex {

struct HuffmanTableSpec;

// Segment types the decoder acts on.
enum : int {
  SEG_SYMBOL_DICT = 0,
  SEG_TEXT_INTERMEDIATE = 4,
  SEG_TEXT_IMMEDIATE = 6,
  SEG_TEXT_LOSSLESS = 7,
  SEG_PATTERN_DICT = 16,
  SEG_HALFTONE_INTERMEDIATE = 20,
  SEG_HALFTONE_IMMEDIATE = 22,
  SEG_HALFTONE_LOSSLESS = 23,
  SEG_GENERIC_INTERMEDIATE = 36,
  SEG_GENERIC_IMMEDIATE = 38,
  SEG_GENERIC_LOSSLESS = 39,
  SEG_REFINE_INTERMEDIATE = 40,
  SEG_REFINE_IMMEDIATE = 42,
  SEG_REFINE_LOSSLESS = 43,
  SEG_PAGE_INFO = 48,
  SEG_END_OF_PAGE = 49,
  SEG_END_OF_STRIPE = 50,
  SEG_END_OF_FILE = 51,
  SEG_TABLES = 53,
};

// Results of the segment decoders: go on, stop keeping the page, fail.
enum : int { JB2_OK = 0, JB2_STOP = -1, JB2_FAIL = -2, JB2_FAIL_TABLE = -3 };

struct Jbig2Segment {
  uint32_t number;
  uint8_t flags;  // bits 0-5 type, bit 6 page association size
  uint32_t referredCount;
  uint32_t* referred;  // owned, null when the count is 0
  uint32_t headerLength;
  uint32_t dataLength;
  uint32_t pageAssociation;
  // What the segment leaves for later ones (at most one is set).
  Jbig2SymbolList* symbols;  // symbol dictionary, pattern dictionary
  Jbig2Bitmap* bitmap;       // intermediate region
  HuffmanTableSpec* table;   // tables segment
};

inline int segmentType(const Jbig2Segment* s) { return s->flags & 0x3F; }

enum Jbig2PageState : int32_t { PAGE_FREE = 0, PAGE_NEW = 1, PAGE_COMPLETE = 2, PAGE_RETURNED = 3 };

struct Jbig2Page {
  int32_t state;
  uint32_t pageNumber;
  uint32_t height;
  uint32_t width;
  uint32_t xResolution;
  uint32_t yResolution;
  int32_t striped;
  Jbig2Bitmap* bitmap;  // owned
  uint16_t maxStripeSize;
  uint16_t flags;
  // The page information gave height 0xFFFFFFFF: end-of-stripe segments and
  // regions set the height as they arrive.
  int32_t heightUnknown;
};

struct Jbig2Context {
  GrowArray<Jbig2Page> pages;  // every record in use or free (state PAGE_FREE)
  uint32_t currentPage = 0;
  Jbig2Context* globals = nullptr;  // searched after this one for referred-to segments
  GrowArray<Jbig2Segment> segments;
};

// The region segment information field that starts every region segment.
struct RegionInfo {
  uint32_t width;
  uint32_t height;
  int32_t x;
  int32_t y;
  uint8_t flags;  // bits 0-2 external combination operator
};

// Empty context with four free page records; noMemory when memory is exhausted.
Status initJbig2Context(Jbig2Context* context);

// Releases every segment, page bitmap and table of the context.
void releaseJbig2Context(Jbig2Context* context);

// Decodes the segments of bytes into the context: ok when done (also when
// stopped early), damaged when a segment failed, noMemory.
Status decodeSegments(Jbig2Context* context, const uint8_t* bytes, uint32_t length);

// Parses one segment header, advancing the cursor; false when the header does
// not fit in the bytes left (the segment is then left empty).
bool parseSegmentHeader(Jbig2Segment* segment, SegmentCursor* cursor);

// Runs the decoder of the segment's type over its data.
int dispatchSegment(Jbig2Segment* segment, Jbig2Context* context, SegmentCursor* cursor);

// Frees what a segment owns.
void releaseSegmentResult(Jbig2Segment* segment);

// The segment with this number: first in context, then in its globals; null
// when there is none.
Jbig2Segment* findSegment(Jbig2Context* context, uint32_t number);

// The page record regions are drawn onto, or null before any page information.
Jbig2Page* currentJbig2Page(Jbig2Context* context);

int decodePageInfoSegment(Jbig2Segment* segment, Jbig2Context* context, SegmentCursor* cursor);
int decodeEndOfStripeSegment(Jbig2Segment* segment, Jbig2Context* context, SegmentCursor* cursor);

bool readRegionInfo(SegmentCursor* cursor, RegionInfo* info);

// Composes an immediate region onto the current page at its place with its
// external combination operator and releases the region bitmap.
void composeOntoPage(Jbig2Context* context, const RegionInfo* info, Jbig2Bitmap* region);

// Hands a finished region to its segment: intermediate types keep it as the
// segment's result, immediate ones are composed onto the page.
void finishRegion(Jbig2Segment* segment, Jbig2Context* context, const RegionInfo* info, Jbig2Bitmap* region);

}  // namespace vex
