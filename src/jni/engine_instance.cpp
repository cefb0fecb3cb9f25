#include "jni/engine_instance.h"

#include "fonts/registry/global_instance.h"

namespace vex {

const EngineContext& bindingEngine() {
  static const EngineContext engine = [] {
    EngineContext e;
    e.registry = &globalResources();
    return e;
  }();
  return engine;
}

}  // namespace vex
