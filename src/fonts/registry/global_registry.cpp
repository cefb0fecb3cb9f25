#include "fonts/registry/global_registry.h"

#include "document/file/doc_mutex.h"

namespace vex {

namespace {

// The registry with its mutex made and destroyed around it.
struct GlobalHolder {
  FontRegistry registry;
  GlobalHolder() { mutexInitRetry(&registry.mutex); }
  ~GlobalHolder() {
    registry.destroy();
    mutexDestroyRetry(&registry.mutex);
  }
};

}  // namespace

FontRegistry& globalFontRegistry() {
  static GlobalHolder holder;
  return holder.registry;
}

}  // namespace vex
