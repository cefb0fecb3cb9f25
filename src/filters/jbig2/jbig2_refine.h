// Generic refinement decoding (a bitmap coded against a reference bitmap)
// and the refinement region segments.
#pragma once

#include <cstdint>

#include "filters/jbig2/jbig2_arith.h"
#include "filters/jbig2/jbig2_bitmap.h"
#include "filters/jbig2/jbig2_segment.h"

namespace vex {

struct RefinementRegionParams {
  int grTemplate;  // 0 or 1
  const Jbig2Bitmap* reference;
  // Offset of the reference: region pixel (x, y) is predicted from reference
  // pixel (x - dx, y - dy).
  int64_t dx;
  int64_t dy;
  int tpgron;
  int8_t at[4];  // RA1x, RA1y, RA2x, RA2y (template 0)
};

inline uint32_t refinementContextSize(int grTemplate) { return grTemplate == 0 ? 8192u : 1024u; }

// Fills every pixel of bitmap. Stops early, leaving the remaining rows white,
// once the decoder has run far past the end of its data.
void decodeRefinement(const RefinementRegionParams* params, MqDecoder* decoder, Jbig2Bitmap* bitmap,
                      uint8_t* contexts);

int decodeRefinementRegionSegment(Jbig2Segment* segment, Jbig2Context* context, SegmentCursor* cursor);

}  // namespace vex
