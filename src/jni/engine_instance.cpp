#include "jni/engine_instance.h"

#include "fonts/registry/global_instance.h"
#include "forms/form_services_impl.h"

namespace vex {

const EngineContext& bindingEngine() {
  static const EngineContext engine = [] {
    EngineContext e;
    e.registry = &globalResources();
    // Pages are compiled and replayed by the content interpreter, with
    // colour spaces, graphics states, images, fonts, annotations, forms and
    // signatures from their subsystems.
    installEngineServices(&e.services);
    return e;
  }();
  return engine;
}

}  // namespace vex
