#include "filters/jbig2/jbig2_refine.h"

#include <cstring>

#include "base/mem.h"

namespace vex {

namespace {

// Context bits, bit 0 first (r: the bitmap being decoded, f: the reference):
// template 0: r(-1,0) r(1,-1) r(0,-1) r(AT1) f(1,1) f(0,1) f(-1,1) f(1,0)
//             f(0,0) f(-1,0) f(1,-1) f(0,-1) f(AT2)
// template 1: r(-1,0) r(1,-1) r(0,-1) r(-1,-1) f(1,1) f(0,1) f(1,0) f(0,0)
//             f(-1,0) f(0,-1)
// Moving one pixel right shifts the fixed bits left; the masks keep the bits
// that stay inside their run.
const uint32_t kKeepMask[2] = {0x5B2, 0xD6};
// The typical-prediction decision shares the context of a pixel whose only
// set neighbour is the reference pixel at (0,0).
const uint32_t kTprContext[2] = {0x100, 0x080};

uint32_t fullContext(int t, const RefinementRegionParams* p, const Jbig2Bitmap* r, int64_t x, int64_t y) {
  const Jbig2Bitmap* f = p->reference;
  const int64_t fx = x - p->dx, fy = y - p->dy;
  auto R = [&](int dx, int dy) { return (uint32_t)jbig2GetPixel(r, x + dx, y + dy); };
  auto F = [&](int dx, int dy) { return (uint32_t)jbig2GetPixel(f, fx + dx, fy + dy); };
  if (t == 0) {
    return R(-1, 0) | R(1, -1) << 1 | R(0, -1) << 2 | F(1, 1) << 4 | F(0, 1) << 5 | F(-1, 1) << 6 | F(1, 0) << 7 |
           F(0, 0) << 8 | F(-1, 0) << 9 | F(1, -1) << 10 | F(0, -1) << 11;
  }
  return R(-1, 0) | R(1, -1) << 1 | R(0, -1) << 2 | R(-1, -1) << 3 | F(1, 1) << 4 | F(0, 1) << 5 | F(1, 0) << 6 |
         F(0, 0) << 7 | F(-1, 0) << 8 | F(0, -1) << 9;
}

// The value of the 3x3 reference block around (fx, fy) when all nine pixels
// agree, else -1.
int uniformBlock(const Jbig2Bitmap* f, int64_t fx, int64_t fy) {
  int v = jbig2GetPixel(f, fx, fy);
  for (int dy = -1; dy <= 1; dy++) {
    for (int dx = -1; dx <= 1; dx++) {
      if (jbig2GetPixel(f, fx + dx, fy + dy) != v) return -1;
    }
  }
  return v;
}

template <int T>
void decodeRows(const RefinementRegionParams* p, MqDecoder* d, Jbig2Bitmap* b, uint8_t* cx) {
  const Jbig2Bitmap* f = p->reference;
  const int64_t width = b->width;
  int ltp = 0;
  for (uint32_t y = 0; y < b->height; y++) {
    if (mqExhausted(d)) break;
    uint8_t* row = b->rows + (uint64_t)y * b->stride;
    std::memset(row, 0, b->stride);
    if (p->tpgron) ltp ^= mqDecode(d, &cx[kTprContext[T]]);
    const int64_t fy = (int64_t)y - p->dy;
    uint32_t ctx = fullContext(T, p, b, 0, y);
    for (int64_t x = 0; x < width; x++) {
      const int64_t fx = x - p->dx;
      int bit = -1;
      if (ltp) bit = uniformBlock(f, fx, fy);
      if (bit < 0) {
        uint32_t c = ctx;
        if (T == 0) {
          c |= (uint32_t)jbig2GetPixel(b, x + p->at[0], (int64_t)y + p->at[1]) << 3;
          c |= (uint32_t)jbig2GetPixel(f, fx + p->at[2], fy + p->at[3]) << 12;
        }
        bit = mqDecode(d, &cx[c]);
      }
      if (bit) row[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
      ctx = ((ctx & kKeepMask[T]) << 1) | (uint32_t)bit;
      ctx |= (uint32_t)jbig2GetPixel(b, x + 2, (int64_t)y - 1) << 1;
      ctx |= (uint32_t)jbig2GetPixel(f, fx + 2, fy + 1) << 4;
      if (T == 0) {
        ctx |= (uint32_t)jbig2GetPixel(f, fx + 2, fy) << 7;
        ctx |= (uint32_t)jbig2GetPixel(f, fx + 2, fy - 1) << 10;
      } else {
        ctx |= (uint32_t)jbig2GetPixel(f, fx + 2, fy) << 6;
        ctx |= (uint32_t)jbig2GetPixel(f, fx + 1, fy - 1) << 9;
      }
    }
  }
}

bool isIntermediateRegion(int type) {
  return type == SEG_TEXT_INTERMEDIATE || type == SEG_HALFTONE_INTERMEDIATE || type == SEG_GENERIC_INTERMEDIATE ||
         type == SEG_REFINE_INTERMEDIATE;
}

}  // namespace

void decodeRefinement(const RefinementRegionParams* params, MqDecoder* decoder, Jbig2Bitmap* bitmap,
                      uint8_t* contexts) {
  if (bitmap->width == 0 || bitmap->height == 0) return;
  if (params->grTemplate == 0) decodeRows<0>(params, decoder, bitmap, contexts);
  else decodeRows<1>(params, decoder, bitmap, contexts);
}

int decodeRefinementRegionSegment(Jbig2Segment* segment, Jbig2Context* context, SegmentCursor* cursor) {
  RegionInfo info;
  uint8_t flags;
  if (cursor->left <= 17 || !readRegionInfo(cursor, &info) || !cursorReadU8(cursor, &flags)) return JB2_FAIL;
  RefinementRegionParams params;
  std::memset(&params, 0, sizeof(params));
  params.grTemplate = flags & 1;
  params.tpgron = (flags >> 1) & 1;
  if (params.grTemplate == 0) {
    if (cursor->left < 4) return JB2_FAIL;
    for (int i = 0; i < 4; i++) cursorReadS8(cursor, &params.at[i]);
  }
  Jbig2Bitmap* reference = nullptr;
  if (segment->referredCount) {
    for (uint32_t i = 0; i < segment->referredCount && !reference; i++) {
      Jbig2Segment* s = findSegment(context, segment->referred[i]);
      if (s && s != segment && isIntermediateRegion(segmentType(s)) && s->bitmap) {
        reference = s->bitmap;  // handed over
        s->bitmap = nullptr;
      }
    }
  } else {
    // Without a referred-to region the page itself, at the region's place,
    // is the reference.
    Jbig2Page* page = currentJbig2Page(context);
    if (page && page->bitmap) {
      reference = page->bitmap;
      retainJbig2Bitmap(reference);
      params.dx = -(int64_t)info.x;
      params.dy = -(int64_t)info.y;
    }
  }
  if (!reference) return JB2_FAIL;
  params.reference = reference;
  Jbig2Bitmap* region = newJbig2Bitmap(info.width, info.height);
  uint8_t* contexts = static_cast<uint8_t*>(memCalloc(1, refinementContextSize(params.grTemplate)));
  if (!region || !contexts) {
    releaseJbig2Bitmap(region);
    releaseJbig2Bitmap(reference);
    memFree(contexts);
    return JB2_FAIL;
  }
  MqDecoder decoder;
  mqInitDecoder(&decoder, cursor);
  decodeRefinement(&params, &decoder, region, contexts);
  memFree(contexts);
  releaseJbig2Bitmap(reference);
  finishRegion(segment, context, &info, region);
  return JB2_OK;
}

}  // namespace vex
