// Generic region decoding with arithmetic coding (templates 0-3, typical
// prediction, fast paths for the nominal adaptive-template pixels) and the
// generic region segments.
#pragma once

#include <cstdint>

#include "filters/jbig2/jbig2_arith.h"
#include "filters/jbig2/jbig2_bitmap.h"
#include "filters/jbig2/jbig2_segment.h"

namespace vex {

struct GenericRegionParams {
  int mmr;
  int gbTemplate;  // 0-3
  int tpgdon;
  int32_t at[8];  // x1, y1, x2, y2, x3, y3, x4, y4
  // Pixels set here are not decoded and stay 0 (halftone grids); may be null.
  const Jbig2Bitmap* skip;
};

// Context bytes a template needs.
inline uint32_t genericContextSize(int gbTemplate) {
  return gbTemplate == 0 ? 65536u : (gbTemplate == 1 ? 8192u : 1024u);
}

// Fills every pixel of bitmap: 0 decoded, -1 not handled (MMR). Decoding
// stops early, leaving the remaining rows white, once the decoder has run far
// past the end of its data.
int decodeGenericRegion(const GenericRegionParams* params, MqDecoder* decoder, Jbig2Bitmap* bitmap,
                        uint8_t* contexts);

int decodeGenericRegionSegment(Jbig2Segment* segment, Jbig2Context* context, SegmentCursor* cursor);

}  // namespace vex
