// The engine the annotation tests open files with: content interpreter,
// colour, fonts (with the standard-font outlines of the build tree) and the
// annotation services. Inline, so that the test program's resource folder
// is the one used.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "annots/annot_factory.h"
#include "color/color_service_impl.h"
#include "document/services/services.h"
#include "fonts/font_service_impl.h"
#include "fonts/outline/std_font_files.h"
#include "fonts/registry/global_instance.h"
#include "render/content_interpreter.h"
#include "test_support.h"

namespace vex {
namespace annottest {

inline void annotEngine(EngineContext* engine) {
  engine->registry = &globalResources();
  engine->services.install(contentInterpreter());
  engine->services.install(colorServiceImpl());
  engine->services.install(fontServiceImpl());
  engine->services.install(annotServiceImpl());
  loadStdFontOutlineDir(VEX_RESOURCE_DIR "/stdfonts");
}

// Whether the file's bytes name /Annots anywhere (a quick filter for the
// corpus tests; object streams may hide some).
inline bool fileHasAnnots(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!testsupport::readFile(path, bytes)) return false;
  static const std::string key = "/Annots";
  return std::search(bytes.begin(), bytes.end(), key.begin(), key.end()) != bytes.end();
}

}  // namespace annottest
}  // namespace vex
