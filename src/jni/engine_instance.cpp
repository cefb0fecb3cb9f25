#include "jni/engine_instance.h"

#include "annots/annot_factory.h"
#include "color/color_service_impl.h"
#include "fonts/font_service_impl.h"
#include "fonts/registry/global_instance.h"
#include "render/content_interpreter.h"

namespace vex {

const EngineContext& bindingEngine() {
  static const EngineContext engine = [] {
    EngineContext e;
    e.registry = &globalResources();
    // Pages are compiled and replayed by the content interpreter, with
    // colour spaces, graphics states, images and fonts from their
    // subsystems.
    e.services.install(contentInterpreter());
    e.services.install(colorServiceImpl());
    e.services.install(fontServiceImpl());
    e.services.install(annotServiceImpl());
    return e;
  }();
  return engine;
}

}  // namespace vex
