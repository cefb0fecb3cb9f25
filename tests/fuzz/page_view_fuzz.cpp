// Fuzz target over the path a viewer takes with a document: the input is a
// PDF file opened from memory with the engine's services installed (content
// interpreter, colours, fonts, annotations), its first page rendered small
// (the longer side at most kSide pixels) through the colour and the gray
// devices, and its text extracted and converted to UTF-8.
#include <cstddef>
#include <cstdint>

#include "annots/annot_factory.h"
#include "api/document_file.h"
#include "color/color_service_impl.h"
#include "document/pages/pdf_page.h"
#include "fonts/font_service_impl.h"
#include "fonts/registry/global_instance.h"
#include "raster/raster16.h"
#include "raster/raster32.h"
#include "render/content_interpreter.h"
#include "render/draw/page_raster.h"
#include "text/extract/page_text.h"
#include "text/extract/page_text_objs.h"

using namespace vex;

namespace {

constexpr double kSide = 48;

// The resolution at which the longer side of the page is about kSide pixels
// (72 dpi for smaller pages); 0 when the page has no area.
double smallDpi(const PdfPage& page) {
  const FixedRect box = page.displayedBox();
  const double w = static_cast<double>(box.x1 - box.x0) / 67108864.0;
  const double h = static_cast<double>(box.y1 - box.y0) / 67108864.0;
  const double side = w > h ? w : h;
  if (!(side > 0)) return 0;
  const double dpi = 72.0 * kSide / side;
  return dpi < 72 ? dpi : 72;
}

const EngineContext& engine() {
  static EngineContext* e = [] {
    auto* made = new EngineContext;
    made->registry = &globalResources();
    made->services.install(contentInterpreter());
    made->services.install(colorServiceImpl());
    made->services.install(fontServiceImpl());
    made->services.install(annotServiceImpl());
    return made;
  }();
  return *e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryStream stream(const_cast<uint8_t*>(data), static_cast<int64_t>(size));
  DocumentFile file;
  if (file.open(&stream, nullptr, &engine()) != OPEN_CODE_OK) return 0;
  DocHandle* h = file.handle;
  if (h->getPageCount() < 1) return 0;
  PdfPage* page = h->getPage(0);
  if (page == nullptr) return 0;
  const double dpi = smallDpi(*page);
  if (dpi > 0) {
    Raster32 rgba;
    renderPageRgba(page, dpi, rgba);
    Raster16 gray;
    renderPageGray(page, dpi, gray);
  }
  if (page->loadContent(nullptr)) {
    PageTextObjs device;
    extractPageText(page, &device, false, nullptr);
    char utf8[4 * 64 + 1];
    for (int32_t i = 0; i < device.recordCount(); i += 64) {
      const int32_t left = device.recordCount() - i;
      recordsToUtf8(device, i, left < 64 ? left : 64, utf8, static_cast<int32_t>(sizeof utf8 - 1));
    }
    page->unloadContent();
  }
  h->releasePage(page);
  return 0;
}
