// Pattern dictionaries and halftone regions: a grid of patterns chosen by a
// gray-scale image that is coded as bit planes.
#pragma once

#include "filters/jbig2/jbig2_segment.h"

namespace vex {

// The patterns become the segment's symbol list.
int decodePatternDictSegment(Jbig2Segment* segment, Jbig2Context* context, SegmentCursor* cursor);

int decodeHalftoneRegionSegment(Jbig2Segment* segment, Jbig2Context* context, SegmentCursor* cursor);

}  // namespace vex
