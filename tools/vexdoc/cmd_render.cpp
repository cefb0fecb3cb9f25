// vexdoc render FILE [--page N] [--dpi D] [--gray] [--tint AARRGGBB]
// [--no-annots] --out X.png: renders one page as the application's page
// rendering does (white page, content replayed under the page matrix, then
// the annotations) and writes it as a PNG.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "annots/annot_tint.h"
#include "api/document_file.h"
#include "command.h"
#include "doc_args.h"
#include "png_out.h"
#include "document/pages/pdf_page.h"
#include "raster/raster16.h"
#include "raster/raster32.h"
#include "document/services/services.h"
#include "fonts/registry/global_instance.h"
#include "forms/form_services_impl.h"
#include "render/draw/page_raster.h"

namespace vex {

namespace {

struct RenderOptions {
  std::string file;
  std::string out;
  int32_t page = 1;
  double dpi = 72;
  bool gray = false;
  // The picture is the page itself, not a viewer's screen: links and form
  // fields get no highlighting tint unless one is asked for.
  uint32_t tint = 0;
  bool annots = true;
};

// Exactly eight hexadecimal digits, 0xAARRGGBB.
bool parseColourWord(const std::string& text, uint32_t* word) {
  if (text.size() != 8) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  *word = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
  return true;
}

bool parseOptions(const std::vector<std::string>& args, RenderOptions* o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--page" && hasValue) {
      o->page = std::atoi(args[++i].c_str());
    } else if (a == "--dpi" && hasValue) {
      o->dpi = std::atof(args[++i].c_str());
    } else if (a == "--out" && hasValue) {
      o->out = args[++i];
    } else if (a == "--gray") {
      o->gray = true;
    } else if (a == "--tint" && hasValue) {
      if (!parseColourWord(args[++i], &o->tint)) return false;
    } else if (a == "--no-annots") {
      o->annots = false;
    } else if (a.rfind("--", 0) == 0 || !o->file.empty()) {
      return false;
    } else {
      o->file = a;
    }
  }
  return !o->file.empty() && !o->out.empty() && o->dpi > 0 && o->dpi <= 4800;
}

int runRender(const std::vector<std::string>& rawArgs) {
  std::vector<std::string> args = rawArgs;
  // Pages are compiled and replayed by the content interpreter, with the
  // colour services (spaces, graphics states, images) and the font classes
  // with the fonts an application would register (substitutes, defaults,
  // CMaps, standard-font outlines), and the annotations drawn after the
  // content through their appearances.
  EngineContext engine;
  engine.registry = &globalResources();
  installEngineServices(&engine.services);
  CommandDocument doc;
  if (!doc.takeOptions(&args)) return 1;
  RenderOptions o;
  if (!parseOptions(args, &o))
    return commandError("usage: render FILE [--page N] [--dpi D] [--gray] [--tint AARRGGBB] [--no-annots] --out X.png");
  annotTintColor.store(o.tint, std::memory_order_release);
  if (doc.open(o.file, true, &engine) != 0) return 1;
  DocHandle* h = doc.file.handle;
  const int32_t count = h->getPageCount();
  if (o.page < 1 || o.page > count)
    return commandError("page " + std::to_string(o.page) + " does not exist (the document has " +
                        std::to_string(count) + ")");
  PdfPage* page = h->getPage(o.page - 1);
  if (page == nullptr) return commandError("page " + std::to_string(o.page) + " cannot be read");
  // Rows go to the PNG writer one at a time from the page raster, so no
  // second page-size buffer is made.
  Raster16 gray;
  Raster32 rgba;
  const int32_t result =
      o.gray ? renderPageGray(page, o.dpi, gray, o.annots) : renderPageRgba(page, o.dpi, rgba, o.annots);
  h->releasePage(page);
  const std::string which = "page " + std::to_string(o.page);
  if (result == -100) return commandError(which + " could not be rendered (no usable size or no memory)");
  if (result < 0) return commandError(which + ": rendering is not available");
  if (result > 0) std::fprintf(stderr, "vexdoc: %s: content stopped at a malformed operator\n", which.c_str());
  const int32_t w = o.gray ? gray.width : rgba.width, ht = o.gray ? gray.height : rgba.height;
  const bool written = writePngRows(
      o.out, w, ht, o.gray ? 1 : 3,
      [&](int32_t y) -> const uint8_t* { return o.gray ? gray.rowAt(y) : rgba.rowAt(y); }, o.gray ? 2 : 4);
  if (!written) return commandError("cannot write " + o.out);
  return 0;
}

CommandRegistration reg({"render", "FILE [--page N] [--dpi D] [--gray] [--tint AARRGGBB] [--no-annots] --out X.png",
                         "render a page to a PNG (page 1 at 72 dpi by default; --tint lays a colour over links "
                         "and form fields, --no-annots draws the page content only)",
                         runRender, true});

}  // namespace

}  // namespace vex
