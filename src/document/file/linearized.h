// Opening a linearized file from its front part: the Linearized dictionary,
// the first-page cross-reference section and the page offset hint table.
#pragma once

#include <cstdint>

#include "base/status.h"

namespace vex {

class PdfDocument;
struct PageSizeCache;

// The hint stream's offset (the first element of H) when the file can be
// opened the linearized way, else 0. Stores the linearized length L when it
// was read, makes the cache's records (N of them) and loads the first-page
// section.
int64_t readLinearization(PdfDocument* doc, PageSizeCache* cache);

// Applies the page offset hint table: provisional offsets for the page
// objects of pages 2..N and the page sizes. sameSize (open flag bit 1): only
// the first page is measured and every page gets its size. ok applied (or
// nothing to apply), damaged when the open must load the cross-reference
// data the ordinary way (the core may then have been reset).
Status loadLinearizedHints(PdfDocument* doc, int64_t hintOffset, PageSizeCache* cache, int sameSize);

}  // namespace vex
