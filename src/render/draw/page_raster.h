// Rendering one page into a new raster at a resolution, as the application's
// page rendering does: an opaque white page, the page's content replayed
// under the page matrix and a matrix from page space to pixels, then the
// page's annotations (those the installed annotation services make).
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace vex {

class PdfPage;
class Raster16;
class Raster32;

// Largest raster a page is rendered into (pixels).
constexpr int64_t kMaxPagePixels = int64_t(1) << 28;

// Pixel size of the page's displayed box at dpi (rounded) and the matrix from
// page space (y up) to pixels (y down); false when the size is empty or too
// large.
bool pageRasterGeometry(const PdfPage& page, double dpi, int32_t* width, int32_t* height, Matrix* m);

// The replay result: 0 complete, > 0 stopped at a malformed operator, < 0
// not available, cancelled or (-100) no raster could be made. The content is
// loaded for the call. The RGBA raster holds bytes R, G, B, A. Without
// drawAnnots only the page content is drawn.
int32_t renderPageRgba(PdfPage* page, double dpi, Raster32& out, bool drawAnnots = true);
// Gray and alpha per pixel: the page drawn over nothing, then laid on white
// (every alpha byte 255).
int32_t renderPageGray(PdfPage* page, double dpi, Raster16& out, bool drawAnnots = true);

// Lays a gray page drawn over nothing (a zeroed raster) on white paper: each
// pixel's gray over white by its alpha, then every alpha byte 255. Every gray
// page entry point draws so, and blend modes meet a transparent backdrop as
// they do on the colour page.
void layGrayOnWhite(Raster16& raster);

}  // namespace vex
