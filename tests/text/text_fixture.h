// Test helpers of the text tests: an engine with the content interpreter,
// fonts and colour installed; running a page of a file into the character
// extractor; writing small PDF files from object texts.
#pragma once

#include <string>
#include <vector>

#include "color/color_service_impl.h"
#include "document/services/services.h"
#include "fonts/font_service_impl.h"
#include "fonts/outline/std_font_files.h"
#include "fonts/registry/global_instance.h"
#include "render/content_interpreter.h"
#include "base/status.h"
#include "text/extract/page_text_objs.h"

namespace vex {

class PdfPage;

namespace texttest {

// The engine every text test opens files with (one per process), with the
// build tree's CMap and standard-font files (defined here so that the test
// program's resource folder is the one used).
#ifdef VEX_RESOURCE_DIR
inline const EngineContext* textEngine() {
  static EngineContext* engine = [] {
    EngineContext* e = new EngineContext();
    e->services.install(contentInterpreter());
    e->services.install(fontServiceImpl());
    e->services.install(colorServiceImpl());
    GlobalResources& global = globalResources();
    global.setCMapsPath(VEX_RESOURCE_DIR "/cmap_resources.bin", VEX_RESOURCE_DIR "/unicode_maps.bin");
    loadStdFontOutlineDir(VEX_RESOURCE_DIR "/stdfonts");
    e->registry = &global;
    return e;
  }();
  return engine;
}
#endif

struct Extraction {
  std::vector<CharRecord> records;
  int32_t result = -100;  // the replay result; -100 when the page could not be run
  FixedRect pageBox{0, 0, 0, 0};
  // The units as UTF-8, 13/10 pairs as newlines.
  std::string text() const;
  // One line per record that is not a separator: unit, x0, y0, x1, y1 in
  // points with y measured down from the top of the page.
  std::string boxesTsv() const;
};

// Runs page `index` of the file into a fresh extractor.
Extraction extractPage(const std::string& path, int32_t index, bool rightToLeft, const EngineContext* engine);
#ifdef VEX_RESOURCE_DIR
inline Extraction extractPage(const std::string& path, int32_t index, bool rightToLeft = false) {
  return extractPage(path, index, rightToLeft, textEngine());
}
#endif

// Runs page `index` of the file through removePageText with the ranges; the
// rebuilt content text in *content. The status of removePageText, or
// failed when the file or the page could not be opened.
Status removeText(const std::string& path, int32_t index, const std::vector<RemoveRange>& ranges,
                  std::string* content, const EngineContext* engine);
#ifdef VEX_RESOURCE_DIR
inline Status removeText(const std::string& path, int32_t index, const std::vector<RemoveRange>& ranges,
                         std::string* content) {
  return removeText(path, index, ranges, content, textEngine());
}
#endif

// A PDF whose objects 1.. are the given texts (object 1 the catalog), with
// an xref table and a trailer whose Root is 1 0 R. Stream objects are
// written as given: "<< /Length N >> stream\n...\nendstream" is the
// caller's text (streamObject helps).
std::string writePdf(const std::string& name, const std::vector<std::string>& objects);
// "<< /Length n extra >>\nstream\n" data "\nendstream".
std::string streamObject(const std::string& data, const std::string& extra = "");
// A one-page PDF (A5-sized 300 x 400 page) showing `content` with the
// resources given as dictionary text (its objects follow as 5, 6, ...).
std::string writePagePdf(const std::string& name, const std::string& content, const std::string& resources,
                         const std::vector<std::string>& extraObjects = {});

}  // namespace texttest

}  // namespace vex
