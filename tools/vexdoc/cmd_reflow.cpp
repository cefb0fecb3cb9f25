// vexdoc reflow FILE --page N --width W --out X.png [--scale S]
// [--no-pictures]: the page's text and pictures laid out again as a column
// W pixels wide (page units times S to a pixel) and drawn on white, as the
// page's reflow calls do.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "api/document_file.h"
#include "command.h"
#include "doc_args.h"
#include "document/pages/pdf_page.h"
#include "page_engine.h"
#include "png_out.h"
#include "raster/bitmap_device.h"
#include "raster/raster32.h"
#include "text/reflow/page_reflower.h"
#include "text/reflow/reflow_draw.h"
#include "text/reflow/reflow_layout.h"

namespace vex {

namespace {

// Upper limit on width times height, 268435456 pixels. At a width of 1000 that allows 268435 rows.
// The raster takes four bytes a pixel, and the copy made for the PNG three more.
constexpr int64_t kMaxReflowImagePixels = int64_t(1) << 28;

struct ReflowOptions {
  std::string file, out;
  int32_t page = 1;
  int32_t width = 0;
  double scale = 1.0;
  bool pictures = true;
};

// An option that takes a value matches only when another argument follows it. A trailing "--page"
// therefore falls through to the "--" test and is refused, as is a second file name.
bool parseOptions(const std::vector<std::string>& args, ReflowOptions* o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--page" && hasValue) o->page = std::atoi(args[++i].c_str());
    else if (a == "--width" && hasValue) o->width = std::atoi(args[++i].c_str());
    else if (a == "--scale" && hasValue) o->scale = std::atof(args[++i].c_str());
    else if (a == "--out" && hasValue) o->out = args[++i];
    else if (a == "--no-pictures") o->pictures = false;
    else if (a.rfind("--", 0) == 0 || !o->file.empty()) return false;
    else o->file = a;
  }
  // Text that is no number reads as 0, which fails the width and scale tests here. The page number
  // is not tested here, since its upper limit is known only once the document is open; runReflow
  // checks both ends.
  return !o->file.empty() && !o->out.empty() && o->width > 0 && o->width <= 100000 && o->scale > 0.01 &&
         o->scale <= 64;
}

int runReflow(const std::vector<std::string>& rawArgs) {
  std::vector<std::string> args = rawArgs;
  // Declared before the document that is opened with it, so it is destroyed after that document.
  EngineContext engine;
  setupPageEngine(&engine, true);
  CommandDocument doc;
  if (!doc.takeOptions(&args)) return 1;
  ReflowOptions o;
  if (!parseOptions(args, &o))
    return commandError("usage: reflow FILE --page N --width W --out X.png [--scale S] [--no-pictures]");
  if (doc.open(o.file, true, &engine) != 0) return 1;
  DocHandle* h = doc.file.handle;
  const int32_t count = h->getPageCount();
  if (o.page < 1 || o.page > count)
    return commandError("page " + std::to_string(o.page) + " does not exist (the document has " +
                        std::to_string(count) + ")");
  PdfPage* page = h->getPage(o.page - 1);
  // Both a missing page and one whose content does not load end here. Only the second holds a
  // reference to give back.
  if (page == nullptr || !page->loadContent(nullptr)) {
    if (page != nullptr) h->releasePage(page);
    return commandError("page " + std::to_string(o.page) + " cannot be read");
  }
  // From here on failures set status and do not return, so that the page is unloaded and released
  // below whatever happened.
  int status = 0;
  {
    PageReflower reflower;
    // Fills reflower with the laid-out page and returns the column's height in fixed point. A
    // negative value means the page could not be run.
    const Fixed26 total = reflowPage(page, &reflower, fixedFromInt(o.width), fixedFromFloat(static_cast<float>(o.scale)),
                                     o.pictures, nullptr);
    // Rounds up to whole pixels by adding just under one before the shift: 100.25 becomes 101, and
    // exactly 100 stays 100. An empty layout still gets one row, so there is a picture to write.
    const int64_t height = total > 0 ? fixedShiftRight(fixedWrapAdd(total, FIXED26_ONE - 1), 26) : 1;
    Raster32 raster;
    if (total < 0) {
      status = commandError("page " + std::to_string(o.page) + " could not be run");
    } else if (height * o.width > kMaxReflowImagePixels || !raster.init(o.width, static_cast<int32_t>(height))) {
      // Reached for too many pixels and also when the raster cannot be set up. The pixel test
      // comes first, and as the width is at least 1 it keeps the height within 2^28, so the cast
      // to int32_t loses nothing.
      status = commandError("the reflowed page is too tall to draw (" + std::to_string(height) + " pixels)");
    } else {
      // Sets all four bytes of every pixel to 255, giving the white ground the reflowed content is
      // drawn on.
      for (int32_t y = 0; y < raster.height; ++y) std::memset(raster.rowAt(y), 255, static_cast<size_t>(o.width) * 4);
      {
        // The device lives in a block of its own, so it is gone before the raster's rows are read.
        BitmapDevice bitmap(&raster, 0xFFFFFFFF);
        drawReflow(&reflower, &bitmap, FixedPoint{0, 0});
      }
      // The raster has four bytes a pixel and the PNG takes three, so each pixel is copied without
      // its fourth byte. In a picture 10 wide, pixel x 2 of row 1 comes from byte 8 of that row
      // and goes to byte (10 + 2) * 3 = 36.
      std::vector<uint8_t> pixels(static_cast<size_t>(raster.width) * raster.height * 3);
      for (int32_t y = 0; y < raster.height; ++y)
        for (int32_t x = 0; x < raster.width; ++x)
          std::memcpy(&pixels[(static_cast<size_t>(y) * raster.width + x) * 3], raster.rowAt(y) + 4 * x, 3);
      if (!writePng(o.out, raster.width, raster.height, 3, pixels)) status = commandError("cannot write " + o.out);
    }
  }
  // The reflower and the raster went out of scope with the block above, so nothing drawn from the
  // page is alive when its content is unloaded.
  page->unloadContent();
  h->releasePage(page);
  return status;
}

CommandRegistration reg({"reflow", "FILE --page N --width W --out X.png [--scale S] [--no-pictures]",
                         "lay a page's text and pictures out again for a width and draw it to a PNG", runReflow, true});

}  // namespace

}  // namespace vex
