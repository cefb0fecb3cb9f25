/*
 * Turns pattern dictionary segments into lists of equal-sized bitmaps and paints halftone regions
 * by placing one of those patterns at each cell of a grid. A dictionary is decoded as one wide
 * strip, cut into patterns and stored as the segment's symbols, so it has to be decoded before a
 * region that refers to it. A region reads one index per cell, spread over bit planes, and
 * composes the chosen pattern at the cell's origin. Both entry points hold their results in locals
 * until decoding has succeeded.
 */
#include "filters/jbig2/jbig2_halftone.h"

#include <cstring>

#include "base/mem.h"
#include "filters/jbig2/jbig2_generic.h"
#include "filters/jbig2/jbig2_mmr.h"
#include "filters/jbig2/jbig2_text.h"

namespace vex {

namespace {

// Grid cells beyond one per region pixel (plus a margin for cells around
// the region) only come from damaged data: cells closer than a pixel apart.
const uint64_t kMaxCellsPerPixel = 1;
const uint64_t kMaxCellsSlack = 1u << 16;

// Geometry in 1/256 pixel units, which cellOrigin shifts down to whole pixels. A column step adds
// (rx, -ry) and a row step adds (ry, rx), so the two are perpendicular. With x = 0, rx = 1024 and
// ry = 0, column 3 of row 0 starts at pixel 3072 >> 8 = 12.
struct Grid {
  int64_t x, y;  // HGX, HGY
  int64_t rx, ry;  // HRX, HRY
};

// Top-left pixel of grid cell (m, n): m counts rows, n columns.
inline void cellOrigin(const Grid& g, int64_t m, int64_t n, int64_t* x, int64_t* y) {
  *x = (g.x + m * g.ry + n * g.rx) >> 8;
  *y = (g.y + m * g.rx - n * g.ry) >> 8;
}

// Works on whole rows including padding, so both bitmaps must have the same stride and height.
void xorInto(Jbig2Bitmap* dst, const Jbig2Bitmap* src) {
  uint64_t n = (uint64_t)dst->stride * dst->height;
  for (uint64_t i = 0; i < n; i++) dst->rows[i] ^= src->rows[i];
}

}  // namespace

int decodePatternDictSegment(Jbig2Segment* segment, Jbig2Context*, SegmentCursor* cursor) {
  uint8_t flags, width, height;
  uint32_t grayMax;
  if (!cursorReadU8(cursor, &flags) || !cursorReadU8(cursor, &width) || !cursorReadU8(cursor, &height) ||
      !cursorReadU32(cursor, &grayMax)) {
    return JB2_FAIL;
  }
  if (width == 0 || height == 0) return JB2_FAIL;
  // Widened before the addition: a grayMax of 0xFFFFFFFF would otherwise wrap to a count of 0.
  const uint64_t count = (uint64_t)grayMax + 1;
  GenericRegionParams gp;
  std::memset(&gp, 0, sizeof(gp));
  gp.mmr = flags & 1;
  gp.gbTemplate = (flags >> 1) & 3;
  // The first adaptive pixel lies one pattern width to the left, which is the same spot in the
  // preceding pattern of the strip.
  const int32_t at[8] = {-(int32_t)width, 0, -3, -1, 2, -2, -2, -2};
  std::memcpy(gp.at, at, sizeof(at));
  Jbig2Bitmap* collective = newJbig2Bitmap(count * width, height);
  if (!collective) return JB2_FAIL;
  if (gp.mmr) {
    decodeMmrBitmap(cursor, collective);
  } else {
    uint8_t* contexts = static_cast<uint8_t*>(memCalloc(1, genericContextSize(gp.gbTemplate)));
    if (!contexts) {
      releaseJbig2Bitmap(collective);
      return JB2_FAIL;
    }
    MqDecoder d;
    mqInitDecoder(&d, cursor);
    decodeGenericRegion(&gp, &d, collective, contexts);
    memFree(contexts);
  }
  Jbig2SymbolList* patterns = newJbig2SymbolList(count);
  bool ok = patterns != nullptr;
  for (uint64_t i = 0; ok && i < count; i++) {
    patterns->symbols[i] = cropJbig2Bitmap(collective, (uint32_t)(i * width), 0, width, height);
    ok = patterns->symbols[i] != nullptr;
  }
  releaseJbig2Bitmap(collective);
  if (!ok) {
    releaseJbig2SymbolList(patterns);
    return JB2_FAIL;
  }
  // The old list is dropped only now, so a failed decode leaves the segment's symbols as they
  // were.
  releaseJbig2SymbolList(segment->symbols);
  segment->symbols = patterns;
  return JB2_OK;
}

int decodeHalftoneRegionSegment(Jbig2Segment* segment, Jbig2Context* context, SegmentCursor* cursor) {
  RegionInfo info;
  uint8_t flags;
  uint32_t gw, gh, gx, gy;
  uint16_t rx, ry;
  if (!readRegionInfo(cursor, &info) || !cursorReadU8(cursor, &flags) || !cursorReadU32(cursor, &gw) ||
      !cursorReadU32(cursor, &gh) || !cursorReadU32(cursor, &gx) || !cursorReadU32(cursor, &gy) ||
      !cursorReadU16(cursor, &rx) || !cursorReadU16(cursor, &ry)) {
    return JB2_FAIL;
  }
  const int mmr = flags & 1;
  const int tmpl = (flags >> 1) & 3;
  const int enableSkip = (flags >> 3) & 1;
  const int combOp = (flags >> 4) & 7;
  const int defPixel = (flags >> 7) & 1;
  const Jbig2SymbolList* patterns = nullptr;
  // The first non-empty dictionary wins. Requiring a non-zero count makes symbols[0] and the count
  // - 1 clamp below valid.
  for (uint32_t i = 0; i < segment->referredCount && !patterns; i++) {
    Jbig2Segment* s = findSegment(context, segment->referred[i]);
    if (s && s != segment && segmentType(s) == SEG_PATTERN_DICT && s->symbols && s->symbols->count) patterns = s->symbols;
  }
  if (!patterns) return JB2_FAIL;
  const uint64_t cells = (uint64_t)gw * gh;
  // A 100x100 region may have up to 10000 + 65536 = 75536 cells; this bounds the planes and the
  // placement loop.
  if (cells > kMaxCellsPerPixel * ((uint64_t)info.width * info.height) + kMaxCellsSlack) return JB2_FAIL;
  // An empty grid places nothing (and its rows must not be walked).
  if (cells == 0) gw = gh = 0;
  // The offsets are signed: 0xFFFFFF00 becomes -256, one pixel left of or above the region. The
  // vector parts stay unsigned.
  const Grid grid{(int32_t)gx, (int32_t)gy, rx, ry};
  const uint32_t bpp = symbolCodeLength(patterns->count);
  const Jbig2Bitmap* first = patterns->symbols[0];
  const int64_t pw = first->width, ph = first->height;

  Jbig2Bitmap* region = newJbig2Bitmap(info.width, info.height);
  if (!region) return JB2_FAIL;
  fillJbig2Bitmap(region, defPixel);
  Jbig2Bitmap* skip = nullptr;
  // All 32 slots start null because the cleanup loop visits every one, whatever bpp is.
  Jbig2Bitmap* planes[32] = {nullptr};
  uint8_t* contexts = nullptr;
  int result = JB2_OK;
  if (enableSkip) {
    skip = newJbig2Bitmap(gw, gh);
    if (!skip) result = JB2_FAIL;
    for (uint32_t m = 0; skip && m < gh; m++) {
      for (uint32_t n = 0; n < gw; n++) {
        int64_t x, y;
        cellOrigin(grid, m, n, &x, &y);
        // Marks cells whose pattern misses the region entirely. With pw = 8, x = -8 is skipped,
        // while x = -7 still shows one column.
        if (x + pw <= 0 || x >= (int64_t)info.width || y + ph <= 0 || y >= (int64_t)info.height) {
          jbig2SetPixel(skip, n, m, 1);
        }
      }
    }
  }
  for (uint32_t j = 0; j < bpp && result == JB2_OK; j++) {
    planes[j] = newJbig2Bitmap(gw, gh);
    if (!planes[j]) result = JB2_FAIL;
  }
  if (result == JB2_OK && bpp) {
    // The bit planes, most significant first, then Gray decoding.
    if (mmr) {
      // Each call moves the cursor past the plane it read, so the next plane starts there.
      for (int j = (int)bpp - 1; j >= 0; j--) decodeMmrBitmap(cursor, planes[j]);
    } else {
      contexts = static_cast<uint8_t*>(memCalloc(1, genericContextSize(tmpl)));
      if (!contexts) {
        result = JB2_FAIL;
      } else {
        GenericRegionParams gp;
        std::memset(&gp, 0, sizeof(gp));
        gp.gbTemplate = tmpl;
        const int32_t at[8] = {tmpl <= 1 ? 3 : 2, -1, -3, -1, 2, -2, -2, -2};
        std::memcpy(gp.at, at, sizeof(at));
        gp.skip = skip;
        MqDecoder d;
        mqInitDecoder(&d, cursor);
        // The planes share one decoder and one set of contexts, so the adaptive state carries over
        // from plane to plane.
        for (int j = (int)bpp - 1; j >= 0; j--) decodeGenericRegion(&gp, &d, planes[j], contexts);
      }
    }
    // Has to run from the top down, since each plane needs the already decoded one above it. Coded
    // bits 1, 1, 0 become 1, 0, 0, giving index 4.
    for (int j = (int)bpp - 2; j >= 0 && result == JB2_OK; j--) xorInto(planes[j], planes[j + 1]);
  }
  if (result == JB2_OK) {
    for (uint32_t m = 0; m < gh; m++) {
      for (uint32_t n = 0; n < gw; n++) {
        uint64_t gray = 0;
        for (uint32_t j = 0; j < bpp; j++) gray |= (uint64_t)jbig2GetPixel(planes[j], n, m) << j;
        // The planes can spell more values than there are patterns: with 5 patterns and 3 planes,
        // 7 becomes 4.
        if (gray >= patterns->count) gray = patterns->count - 1;
        int64_t x, y;
        cellOrigin(grid, m, n, &x, &y);
        composeBitmap(region, patterns->symbols[gray], x, y, combOp);
      }
    }
    finishRegion(segment, context, &info, region);
    // finishRegion has taken the region over, so the release below must not see it.
    region = nullptr;
  }
  releaseJbig2Bitmap(region);
  releaseJbig2Bitmap(skip);
  for (uint32_t j = 0; j < 32; j++) releaseJbig2Bitmap(planes[j]);
  memFree(contexts);
  return result;
}

}  // namespace vex
