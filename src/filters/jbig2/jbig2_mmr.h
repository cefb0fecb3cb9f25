// MMR (two-dimensional ITU-T T.6 coding without end-of-line codes) decoding
// of JBIG2 bitmaps.
#pragma once

#include <cstdint>

#include "filters/jbig2/jbig2_bitmap.h"
#include "filters/jbig2/jbig2_cursor.h"

namespace vex {

// Decodes every row of bitmap from the cursor's bytes (never past them). An
// undecodable code leaves the rest of the bitmap white. The cursor moves past
// the bytes used, including an end-of-block code right after the last row.
void decodeMmrBitmap(SegmentCursor* cursor, Jbig2Bitmap* bitmap);

}  // namespace vex
