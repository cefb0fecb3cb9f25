/*
 * Walks the segments of a JBIG2 stream and builds page bitmaps from them. decodeSegments parses a
 * header, appends the record to the context and passes a cursor over that segment's data to
 * dispatchSegment, which picks the decoder by type. Page information claims a page record and
 * makes its bitmap; region decoders hand their output to finishRegion, which keeps it on the
 * segment or draws it onto the current page. Later segments reach earlier results through
 * findSegment. The context owns the segments and pages, and initJbig2Context must have made the
 * first page records before decoding starts.
 */
#include "filters/jbig2/jbig2_segment.h"

#include <cstring>

#include "base/mem.h"
#include "filters/jbig2/jbig2_generic.h"
#include "filters/jbig2/jbig2_halftone.h"
#include "filters/jbig2/jbig2_huffman.h"
#include "filters/jbig2/jbig2_refine.h"
#include "filters/jbig2/jbig2_symbol.h"
#include "filters/jbig2/jbig2_text.h"

namespace vex {

namespace {

const int32_t kInitialPages = 4;
// Page tables beyond this many records are refused (every page needs a page
// information segment of at least 30 bytes, so only hostile data gets here).
const uint32_t kMaxPages = 1u << 20;

// Appends free records up to count; false when memory ran out (the records
// made so far stay).
bool addFreePages(Jbig2Context* c, int32_t count) {
  if (!c->pages.reserve(count)) return false;
  while (c->pages.size() < count) {
    if (!c->pages.append(Jbig2Page{})) return false;
  }
  return true;
}

// Quadruples the table: 4 records become 16, then 64, until 1048576 is reached and the next call
// is refused. The table must already hold records, since the new size is a multiple of the old
// one.
bool growPageTable(Jbig2Context* c) {
  if (static_cast<uint32_t>(c->pages.size()) >= kMaxPages) return false;
  return addFreePages(c, c->pages.size() * 4);
}

// Replaces the page bitmap by one of newHeight rows holding the old rows; the
// added rows get the page's default pixel value. False when it cannot grow.
bool growPage(Jbig2Page* page, uint64_t newHeight) {
  Jbig2Bitmap* old = page->bitmap;
  // A page never shrinks: a smaller or equal height counts as success and changes nothing.
  if (!old || newHeight <= old->height) return true;
  Jbig2Bitmap* grown = newJbig2Bitmap(old->width, newHeight);
  if (!grown) return false;
  // The fill covers the whole new bitmap, so it has to come before the old rows are copied over
  // its top part.
  if (page->flags & 4) fillJbig2Bitmap(grown, 1);
  if ((uint64_t)old->stride * old->height != 0) std::memcpy(grown->rows, old->rows, (size_t)((uint64_t)old->stride * old->height));
  releaseJbig2Bitmap(old);
  page->bitmap = grown;
  page->height = grown->height;
  return true;
}

}  // namespace

Status initJbig2Context(Jbig2Context* context) {
  releaseJbig2Context(context);
  return addFreePages(context, kInitialPages) ? Status::ok : Status::noMemory;
}

void releaseSegmentResult(Jbig2Segment* segment) {
  memFree(segment->referred);
  segment->referred = nullptr;
  releaseJbig2SymbolList(segment->symbols);
  segment->symbols = nullptr;
  releaseJbig2Bitmap(segment->bitmap);
  segment->bitmap = nullptr;
  freeHuffmanTableSpec(segment->table);
  segment->table = nullptr;
}

// The globals context is only unlinked here, not released, so whoever set it still has to release
// it.
void releaseJbig2Context(Jbig2Context* context) {
  for (Jbig2Segment& s : context->segments) releaseSegmentResult(&s);
  context->segments.clear();
  for (Jbig2Page& p : context->pages) releaseJbig2Bitmap(p.bitmap);
  context->pages.clear();
  context->currentPage = 0;
  context->globals = nullptr;
}

// The first match wins, so a number in this context hides the same number in its globals. The
// pointer leads into the segment array and should not be kept across an append to it.
Jbig2Segment* findSegment(Jbig2Context* context, uint32_t number) {
  for (Jbig2Context* c = context; c; c = c->globals) {
    for (Jbig2Segment& s : c->segments) {
      if (s.number == number) return &s;
    }
  }
  return nullptr;
}

Jbig2Page* currentJbig2Page(Jbig2Context* context) {
  if (context->currentPage >= static_cast<uint32_t>(context->pages.size())) return nullptr;
  Jbig2Page* p = &context->pages[context->currentPage];
  return p->state == PAGE_FREE ? nullptr : p;
}

bool parseSegmentHeader(Jbig2Segment* segment, SegmentCursor* cursor) {
  // Parsing runs on a copy of the cursor, which is written back only on success, so a failed
  // header leaves the caller's position unchanged.
  SegmentCursor c = *cursor;
  std::memset(segment, 0, sizeof(*segment));
  uint32_t number;
  uint8_t flags, first;
  if (!cursorReadU32(&c, &number) || !cursorReadU8(&c, &flags) || !cursorReadU8(&c, &first)) return false;
  uint32_t count;
  // The top three bits hold a short count, so 0x60 means 3 referred-to segments. The value 7 marks
  // the long form, where the other 29 bits of four bytes are the count and (count + 8) / 8 flag
  // bytes follow: one byte for 7 segments, two for 8.
  if ((first >> 5) != 7) {
    count = first >> 5;
  } else {
    uint8_t b1, b2, b3;
    if (!cursorReadU8(&c, &b1) || !cursorReadU8(&c, &b2) || !cursorReadU8(&c, &b3)) return false;
    count = ((uint32_t)(first & 0x1F) << 24) | ((uint32_t)b1 << 16) | ((uint32_t)b2 << 8) | b3;
    // Retention flags: one bit for the segment and one per referred-to segment.
    if (!cursorSkip(&c, ((uint64_t)count + 8) / 8)) return false;
  }
  // The width of the referred-to numbers depends on this segment's own number: 256 still uses one
  // byte each, 257 uses two, and 65537 uses four.
  uint32_t size = number <= 256 ? 1 : (number <= 65536 ? 2 : 4);
  // The count is bounded by the bytes that hold the numbers before anything is allocated.
  if ((uint64_t)count * size > c.left) return false;
  uint32_t* referred = nullptr;
  if (count) {
    referred = static_cast<uint32_t*>(memAlloc((size_t)count * sizeof(uint32_t)));
    if (!referred) return false;
    for (uint32_t i = 0; i < count; i++) {
      uint32_t v = 0;
      for (uint32_t k = 0; k < size; k++) v = (v << 8) | c.ptr[k];
      cursorSkip(&c, size);
      referred[i] = v;
    }
  }
  uint32_t page = 0, length = 0;
  bool ok;
  if (flags & 0x40) {
    ok = cursorReadU32(&c, &page);
  } else {
    uint8_t p8 = 0;
    ok = cursorReadU8(&c, &p8);
    page = p8;
  }
  if (!ok || !cursorReadU32(&c, &length)) {
    memFree(referred);
    return false;
  }
  segment->number = number;
  segment->flags = flags;
  segment->referredCount = count;
  segment->referred = referred;
  segment->pageAssociation = page;
  segment->dataLength = length;
  segment->headerLength = (uint32_t)(c.ptr - cursor->ptr);
  *cursor = c;
  return true;
}

Status decodeSegments(Jbig2Context* context, const uint8_t* bytes, uint32_t length) {
  // The shortest header takes 11 bytes: number 4, flags 1, count 1, page 1 and data length 4. Ten
  // bytes or fewer therefore cannot start a segment.
  if (length <= 10) return Status::ok;
  SegmentCursor cursor = makeSegmentCursor(bytes, length);
  for (;;) {
    // A header that does not fit in the bytes left ends the data.
    Jbig2Segment header;
    if (!parseSegmentHeader(&header, &cursor)) return Status::ok;
    if (!context->segments.append(header)) {
      // Until the append succeeds, the local header is the sole owner of the referred array, so it
      // is freed here.
      releaseSegmentResult(&header);
      return Status::noMemory;
    }
    Jbig2Segment* segment = &context->segments.back();
    bool last = false;
    uint32_t n = segment->dataLength;
    // A data length reaching past the end is cut to the bytes left, and the segment is still
    // decoded, as the last one.
    if (n > cursor.left) {
      n = cursor.left;
      last = true;
    }
    SegmentCursor data = cursorHead(&cursor, n);
    int result = dispatchSegment(segment, context, &data);
    // The step uses the declared length and not how far the decoder read, so a decoder that leaves
    // bytes unread does not shift the next header.
    cursorSkip(&cursor, n);
    // JB2_FAIL and JB2_FAIL_TABLE lie below JB2_STOP, so this one comparison catches both.
    if (result < JB2_STOP) return Status::damaged;
    if (result == JB2_STOP) return Status::ok;
    if (last || cursor.left <= 10) return Status::ok;
  }
}

int dispatchSegment(Jbig2Segment* segment, Jbig2Context* context, SegmentCursor* cursor) {
  switch (segmentType(segment)) {
    case SEG_SYMBOL_DICT:
      return decodeSymbolDictSegment(segment, context, cursor);
    case SEG_TEXT_INTERMEDIATE:
    case SEG_TEXT_IMMEDIATE:
    case SEG_TEXT_LOSSLESS:
      return decodeTextRegionSegment(segment, context, cursor);
    case SEG_PATTERN_DICT:
      return decodePatternDictSegment(segment, context, cursor);
    case SEG_HALFTONE_INTERMEDIATE:
    case SEG_HALFTONE_IMMEDIATE:
    case SEG_HALFTONE_LOSSLESS:
      return decodeHalftoneRegionSegment(segment, context, cursor);
    case SEG_GENERIC_INTERMEDIATE:
    case SEG_GENERIC_IMMEDIATE:
    case SEG_GENERIC_LOSSLESS:
      return decodeGenericRegionSegment(segment, context, cursor);
    case SEG_REFINE_INTERMEDIATE:
    case SEG_REFINE_IMMEDIATE:
    case SEG_REFINE_LOSSLESS:
      return decodeRefinementRegionSegment(segment, context, cursor);
    case SEG_PAGE_INFO:
      return decodePageInfoSegment(segment, context, cursor);
    case SEG_END_OF_PAGE: {
      Jbig2Page* p = &context->pages[context->currentPage];
      // The comparison keeps a page that is already PAGE_RETURNED from going back to
      // PAGE_COMPLETE.
      if (p->state < PAGE_COMPLETE) p->state = PAGE_COMPLETE;
      return JB2_OK;
    }
    case SEG_END_OF_STRIPE:
      return decodeEndOfStripeSegment(segment, context, cursor);
    case SEG_END_OF_FILE:
      return JB2_STOP;
    case SEG_TABLES:
      return decodeTableSegment(segment, context, cursor);
    default:
      // Types without a decoder count as success, and the caller skips their data.
      return JB2_OK;
  }
}

int decodePageInfoSegment(Jbig2Segment* segment, Jbig2Context* context, SegmentCursor* cursor) {
  Jbig2Page* current = &context->pages[context->currentPage];
  // An untouched current record is used as it is. Otherwise the current page is closed and the
  // next free record after it is taken, growing the table when there is none.
  if (current->state != PAGE_FREE || current->pageNumber != 0) {
    if (current->state < PAGE_COMPLETE) current->state = PAGE_COMPLETE;
    uint32_t i = context->currentPage + 1;
    for (;;) {
      const uint32_t records = static_cast<uint32_t>(context->pages.size());
      while (i < records && context->pages[i].state != PAGE_FREE) i++;
      if (i < records) break;
      if (!growPageTable(context)) return JB2_FAIL;
    }
    context->currentPage = i;
  }
  // The record is looked up again because growing the table may have moved the records and left
  // current dangling.
  Jbig2Page* page = &context->pages[context->currentPage];
  page->state = PAGE_NEW;
  page->pageNumber = segment->pageAssociation;

  uint32_t width, height, xres, yres;
  uint8_t flags;
  uint16_t striping;
  // The fields take 4 * 4 + 1 + 2 = 19 bytes, so after this check the results of the reads need no
  // test.
  if (cursor->left < 19) return JB2_FAIL;
  cursorReadU32(cursor, &width);
  cursorReadU32(cursor, &height);
  cursorReadU32(cursor, &xres);
  cursorReadU32(cursor, &yres);
  cursorReadU8(cursor, &flags);
  cursorReadU16(cursor, &striping);
  page->width = width;
  page->xResolution = xres;
  page->yResolution = yres;
  page->flags = flags;
  page->heightUnknown = height == 0xFFFFFFFFu;
  if (striping & 0x8000) {
    page->striped = 1;
    page->maxStripeSize = striping & 0x7FFF;
    // With unknown height the page starts at one maximum stripe: striping 0x8040 gives 64 rows.
    // Without the stripe bit it starts at 0 rows and grows as regions arrive.
    if (page->heightUnknown) height = page->maxStripeSize;
  } else {
    page->striped = page->heightUnknown ? 1 : 0;
    if (page->heightUnknown) height = 0;
  }
  page->height = height;
  page->bitmap = newJbig2Bitmap(width, height);
  if (!page->bitmap) return JB2_FAIL;
  if (flags & 4) fillJbig2Bitmap(page->bitmap, 1);
  return JB2_OK;
}

int decodeEndOfStripeSegment(Jbig2Segment*, Jbig2Context* context, SegmentCursor* cursor) {
  uint32_t endRow;
  Jbig2Page* page = currentJbig2Page(context);
  if (!page || !page->bitmap || !page->heightUnknown || !cursorReadU32(cursor, &endRow)) return JB2_OK;
  // The segment gives the last row, so 63 means a height of 64. The sum is made in 64 bits so that
  // 0xFFFFFFFF does not wrap to 0.
  growPage(page, (uint64_t)endRow + 1);
  return JB2_OK;
}

bool readRegionInfo(SegmentCursor* cursor, RegionInfo* info) {
  uint32_t x = 0, y = 0;
  if (cursor->left < 17) return false;
  cursorReadU32(cursor, &info->width);
  cursorReadU32(cursor, &info->height);
  cursorReadU32(cursor, &x);
  cursorReadU32(cursor, &y);
  cursorReadU8(cursor, &info->flags);
  // The position is read unsigned and reinterpreted as signed, so 0xFFFFFFFF places the region at
  // -1.
  info->x = (int32_t)x;
  info->y = (int32_t)y;
  return true;
}

void composeOntoPage(Jbig2Context* context, const RegionInfo* info, Jbig2Bitmap* region) {
  Jbig2Page* page = currentJbig2Page(context);
  if (page && page->bitmap && region) {
    // A page of unknown height grows to hold the region, never by more.
    if (page->striped && page->heightUnknown) {
      // Signed 64-bit arithmetic lets a region lie above the page: y = -10 with 5 rows gives -5
      // and no growth.
      int64_t bottom = (int64_t)info->y + (int64_t)region->height;
      if (bottom > (int64_t)page->bitmap->height) growPage(page, (uint64_t)bottom);
    }
    composeBitmap(page->bitmap, region, info->x, info->y, info->flags & 7);
  }
  // The region is released even when there was no page to draw on, so callers give up ownership in
  // every case.
  releaseJbig2Bitmap(region);
}

void finishRegion(Jbig2Segment* segment, Jbig2Context* context, const RegionInfo* info, Jbig2Bitmap* region) {
  int type = segmentType(segment);
  if (type == SEG_TEXT_INTERMEDIATE || type == SEG_HALFTONE_INTERMEDIATE || type == SEG_GENERIC_INTERMEDIATE ||
      type == SEG_REFINE_INTERMEDIATE) {
    // Ownership of region passes on in both branches, so the caller must not use or release it
    // afterwards.
    releaseJbig2Bitmap(segment->bitmap);
    segment->bitmap = region;
  } else {
    composeOntoPage(context, info, region);
  }
}

}  // namespace vex
