#include "jni/binding_state.h"

namespace vex {
jint gJniVersion = JNI_VERSION_1_1;
std::atomic<int32_t> gDrawAnnots{1};
std::atomic<int32_t> gOpenFlag{1};
}  // namespace vex

using vex::gJniVersion;

// The newest version the VM accepts wins; older VMs still get a working binding.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
  static const jint kVersions[] = {JNI_VERSION_1_6, JNI_VERSION_1_4, JNI_VERSION_1_2, JNI_VERSION_1_1};
  for (jint v : kVersions) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), v) == JNI_OK) {
      gJniVersion = v;
      return v;
    }
  }
  gJniVersion = -1;
  return -1;
}
