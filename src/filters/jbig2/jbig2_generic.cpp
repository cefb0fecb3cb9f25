/*
 * Decodes generic regions row by row, predicting each pixel from a context of pixels already
 * decoded around it. The segment function reads the header, allocates the region and the context
 * bytes, and picks MMR or arithmetic decoding; the latter selects a row decoder compiled for the
 * template and for nominal or freely placed adaptive pixels. The row decoder slides its context
 * along instead of rebuilding it for each pixel. Finished regions go to finishRegion.
 */
#include "filters/jbig2/jbig2_generic.h"

#include <cstring>

#include "base/mem.h"
#include "filters/jbig2/jbig2_mmr.h"

namespace vex {

namespace {

// Where the context bits of a template come from: nCur decoded pixels of the
// current row in bits 0..nCur-1, and for the rows one and two above a
// contiguous run of pixels dx = hi..lo in bits base, base+1, ... The
// adaptive pixels outside these runs are read one by one into atBit[k].
struct Layout {
  int nCur;
  int lo1, hi1, base1;
  bool row2;
  int lo2, hi2, base2;
  int atCount;
  int atBit[4];
};

// Nominal adaptive pixels lie right at the ends of the runs, so those layouts have longer runs and
// nothing to read singly. In template 0 the pixel (3, -1) is bit 4 in both: as the end of the run
// -3..3, or as atBit[0]. Both layouts must number the bits alike, or the same pixels would select
// different contexts.
constexpr Layout layoutFor(int t, bool nominal) {
  if (t == 0) {
    return nominal ? Layout{4, -3, 3, 4, true, -2, 2, 11, 0, {0, 0, 0, 0}}
                   : Layout{4, -2, 2, 5, true, -1, 1, 12, 4, {4, 10, 11, 15}};
  }
  if (t == 1) {
    return nominal ? Layout{3, -2, 3, 3, true, -1, 2, 9, 0, {0, 0, 0, 0}}
                   : Layout{3, -2, 2, 4, true, -1, 2, 9, 1, {3, 0, 0, 0}};
  }
  if (t == 2) {
    return nominal ? Layout{2, -2, 2, 2, true, -1, 1, 7, 0, {0, 0, 0, 0}}
                   : Layout{2, -2, 1, 3, true, -1, 1, 7, 1, {2, 0, 0, 0}};
  }
  return nominal ? Layout{4, -3, 2, 4, false, 0, 0, 0, 0, {0, 0, 0, 0}}
                 : Layout{4, -3, 1, 5, false, 0, 0, 0, 1, {4, 0, 0, 0}};
}

constexpr uint32_t runMask(int base, int lo, int hi) {
  // Bits base .. base + (hi - lo) - 1: every bit of the run but its last.
  return ((1u << (hi - lo)) - 1) << base;
}

// The typical-prediction decision's fixed context per template.
const uint32_t kSltpContext[4] = {0x9B25, 0x0795, 0x00E5, 0x0195};

inline uint32_t rowPixel(const uint8_t* row, int64_t p, int64_t width) {
  // A null row stands for one above the bitmap and reads as white, as do positions left or right
  // of it.
  return (row && p >= 0 && p < width) ? (row[p >> 3] >> (7 - (p & 7))) & 1 : 0;
}

bool isNominal(const GenericRegionParams* p) {
  const int32_t* a = p->at;
  switch (p->gbTemplate) {
    case 0: return a[0] == 3 && a[1] == -1 && a[2] == -3 && a[3] == -1 && a[4] == 2 && a[5] == -2 && a[6] == -2 && a[7] == -2;
    case 1: return a[0] == 3 && a[1] == -1;
    default: return a[0] == 2 && a[1] == -1;
  }
}

template <int T, bool NOMINAL, bool SKIP>
void decodeRows(const GenericRegionParams* p, MqDecoder* d, Jbig2Bitmap* b, uint8_t* cx) {
  constexpr Layout L = layoutFor(T, NOMINAL);
  constexpr uint32_t mask = ((1u << (L.nCur - 1)) - 1) | runMask(L.base1, L.lo1, L.hi1) |
                            (L.row2 ? runMask(L.base2, L.lo2, L.hi2) : 0u);
  const int64_t width = b->width;
  const uint64_t stride = b->stride;
  int ltp = 0;
  for (uint32_t y = 0; y < b->height; y++) {
    uint8_t* row = b->rows + (uint64_t)y * stride;
    // Stops damaged or truncated data from costing time for all the remaining rows.
    if (mqExhausted(d)) break;
    if (p->tpgdon) {
      // The decoded bit says whether the typical state changes, so ltp must carry over from row to
      // row. While it is 1, a row repeats the one above and no pixels are decoded for it.
      ltp ^= mqDecode(d, &cx[kSltpContext[T]]);
      if (ltp) {
        if (y > 0) std::memcpy(row, row - stride, stride);
        else std::memset(row, 0, stride);
        continue;
      }
    }
    // Decoding only ever sets bits, and adaptive pixels may read this row, so it has to start out
    // as 0.
    std::memset(row, 0, stride);
    const uint8_t* r1 = y >= 1 ? row - stride : nullptr;
    const uint8_t* r2 = y >= 2 ? row - 2 * stride : nullptr;
    uint32_t ctx = 0;
    // Builds the context for x = 0. In nominal template 0, dx = 3 goes to bit 4 and dx = -3 to bit
    // 10, which reads 0 left of the row.
    for (int dx = L.lo1; dx <= L.hi1; dx++) ctx |= rowPixel(r1, dx, width) << (L.base1 + L.hi1 - dx);
    if (L.row2) {
      for (int dx = L.lo2; dx <= L.hi2; dx++) ctx |= rowPixel(r2, dx, width) << (L.base2 + L.hi2 - dx);
    }
    for (int64_t x = 0; x < width; x++) {
      // Adaptive bits go into a copy: in ctx they would be shifted along with the runs and spoil
      // the next pixel's context.
      uint32_t c = ctx;
      if (!NOMINAL) {
        for (int k = 0; k < L.atCount; k++) {
          c |= (uint32_t)jbig2GetPixel(b, x + p->at[2 * k], (int64_t)y + p->at[2 * k + 1]) << L.atBit[k];
        }
      }
      uint32_t bit;
      if (SKIP && jbig2GetPixel(p->skip, x, y)) {
        // A skipped pixel uses up no coded data, but its 0 still enters the context of its
        // neighbours.
        bit = 0;
      } else {
        bit = (uint32_t)mqDecode(d, &cx[c]);
        if (bit) row[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
      }
      // Moves on to x + 1: the kept bits shift up by one, the new pixel becomes bit 0, and each
      // run takes in its next pixel on the right at its base bit.
      ctx = ((ctx & mask) << 1) | bit | (rowPixel(r1, x + 1 + L.hi1, width) << L.base1);
      if (L.row2) ctx |= rowPixel(r2, x + 1 + L.hi2, width) << L.base2;
    }
  }
}

template <int T>
void decodeTemplate(const GenericRegionParams* p, MqDecoder* d, Jbig2Bitmap* b, uint8_t* cx) {
  // Regions with a skip bitmap use the general path even for nominal positions; the contexts are
  // the same, only the reading is slower.
  if (p->skip) decodeRows<T, false, true>(p, d, b, cx);
  else if (isNominal(p)) decodeRows<T, true, false>(p, d, b, cx);
  else decodeRows<T, false, false>(p, d, b, cx);
}

}  // namespace

// The contexts are updated in place and must hold genericContextSize bytes for the template; the
// caller decides whether they start at zero or carry over.
int decodeGenericRegion(const GenericRegionParams* params, MqDecoder* decoder, Jbig2Bitmap* bitmap,
                        uint8_t* contexts) {
  if (params->mmr) return -1;
  // An empty bitmap has no pixels to decode (only its rows' typical
  // prediction bits, which nothing after it could use).
  if (bitmap->width == 0 || bitmap->height == 0) return 0;
  switch (params->gbTemplate & 3) {
    case 0: decodeTemplate<0>(params, decoder, bitmap, contexts); break;
    case 1: decodeTemplate<1>(params, decoder, bitmap, contexts); break;
    case 2: decodeTemplate<2>(params, decoder, bitmap, contexts); break;
    default: decodeTemplate<3>(params, decoder, bitmap, contexts); break;
  }
  return 0;
}

int decodeGenericRegionSegment(Jbig2Segment* segment, Jbig2Context* context, SegmentCursor* cursor) {
  RegionInfo info;
  uint8_t flags;
  if (cursor->left <= 17 || !readRegionInfo(cursor, &info) || !cursorReadU8(cursor, &flags)) return JB2_FAIL;
  GenericRegionParams params;
  std::memset(&params, 0, sizeof(params));
  params.mmr = flags & 1;
  // Flags 0x0C, for example, mean arithmetic coding, template 2 and typical prediction on.
  params.gbTemplate = (flags >> 1) & 3;
  params.tpgdon = (flags >> 3) & 1;
  if (!params.mmr) {
    // Template 0 has four adaptive pixels and the others one, each a signed x and y byte; 0xFD
    // reads as -3. MMR data has none of these bytes.
    int n = params.gbTemplate == 0 ? 8 : 2;
    if (cursor->left < (uint32_t)n) return JB2_FAIL;
    for (int i = 0; i < n; i++) {
      int8_t v = 0;
      cursorReadS8(cursor, &v);
      params.at[i] = v;
    }
  }
  Jbig2Bitmap* region = newJbig2Bitmap(info.width, info.height);
  if (!region) return JB2_FAIL;
  if (params.mmr) {
    decodeMmrBitmap(cursor, region);
  } else {
    uint8_t* contexts = static_cast<uint8_t*>(memCalloc(1, genericContextSize(params.gbTemplate)));
    if (!contexts) {
      releaseJbig2Bitmap(region);
      return JB2_FAIL;
    }
    MqDecoder decoder;
    mqInitDecoder(&decoder, cursor);
    decodeGenericRegion(&params, &decoder, region, contexts);
    memFree(contexts);
  }
  // The region is handed on even if decoding stopped early, with the missing rows white. Its
  // reference goes along, as nothing here releases it afterwards.
  finishRegion(segment, context, &info, region);
  return JB2_OK;
}

}  // namespace vex
