// The engine the annotation tests open files with: content interpreter,
// colour, fonts (with the standard-font outlines of the build tree) and the
// annotation services. Inline, so that the test program's resource folder
// is the one used.
#pragma once

#include "annots/annot_factory.h"
#include "color/color_service_impl.h"
#include "document/services/services.h"
#include "fonts/font_service_impl.h"
#include "fonts/outline/std_font_files.h"
#include "fonts/registry/global_instance.h"
#include "render/content_interpreter.h"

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

}  // namespace annottest
}  // namespace vex
