// Fuzz target over drawing and flattening annotations: the input is a PDF
// file. Every annotation of its first pages is drawn alone into a small
// raster (Page.renderAnnotToBmp), the first page is drawn with its
// annotations, one annotation is flattened alone (Page.flateAnnot) and
// then the rest of the page (Page.flate); the page is drawn again from the
// flattened content, and the update saved, reopened and read back.
#include <cstddef>
#include <cstdint>

#include "api/page_annot_access_api.h"
#include "raster/raster32.h"
#include "render/draw/page_raster.h"

#include "api_fuzz.h"

using namespace vex;

namespace {

constexpr int32_t kSide = 24;

// The page drawn with its annotations with the longer side about 48 pixels.
void drawPage(PdfPage* page) {
  const FixedRect box = page->displayedBox();
  const double w = static_cast<double>(box.x1 - box.x0) / FIXED26_ONE;
  const double h = static_cast<double>(box.y1 - box.y0) / FIXED26_ONE;
  const double side = w > h ? w : h;
  if (!(side > 0)) return;
  const double dpi = 72.0 * 48 / side;
  Raster32 rgba;
  renderPageRgba(page, dpi < 72 ? dpi : 72, rgba);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzDoc doc;
  if (!doc.open(data, size)) return 0;
  DocHandle* h = doc.handle;
  fuzz::forEachPage(h, [&](PdfPage* page, int32_t index) {
    for (int32_t i = 0; i < page->annotCount && i < fuzz::kMaxAnnots; ++i) {
      PdfAnnot* a = fuzz::annotAt(page, i);
      Raster32 raster;
      if (a == nullptr || !raster.initZeroed(kSide, kSide, kSide * 4)) continue;
      (void)apiRenderAnnotToBmp(h, page, a, &raster, (i & 1) != 0);
    }
    if (index != 0) return;
    drawPage(page);
    if (PdfAnnot* first = fuzz::annotAt(page, page->annotCount / 2)) (void)apiFlateAnnot(h, page, first);
    (void)apiFlate(h, page);
    drawPage(page);
  });
  if (doc.save()) fuzz::reopen(doc.file.data, doc.file.end);
  return 0;
}
