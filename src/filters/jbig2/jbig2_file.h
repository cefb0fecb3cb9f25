// JBIG2 files as they are stored on their own (file header, sequential or
// random-access organisation) turned into the embedded form a PDF stream
// carries, and embedded data split into global and page segments.
#pragma once

#include <cstdint>

namespace vex {

// The embedded form of a JBIG2 file: the file header removed and, for the
// random-access organisation, each segment header followed by its data.
// Data without a file header comes back unchanged. Returns a memAlloc block
// (free with memFree) or null when the file is malformed.
uint8_t* jbig2FileToEmbedded(const uint8_t* data, uint32_t length, uint32_t* outLength);

// Splits embedded data into the segments associated with no page (what a
// PDF puts in JBIG2Globals) and the others; end-of-file segments are
// dropped. Both results are memAlloc blocks (possibly of length 0). False on
// malformed data or exhausted memory.
bool jbig2SplitGlobals(const uint8_t* data, uint32_t length, uint8_t** globals, uint32_t* globalsLength,
                       uint8_t** page, uint32_t* pageLength);

}  // namespace vex
