/*
 * Holds one GlobalResources in a function-local static, which C++ constructs once even when
 * threads race to the first call.
 */
#include "fonts/registry/global_instance.h"

namespace vex {

GlobalResources& globalResources() {
  static GlobalResources registry;
  return registry;
}

}  // namespace vex
