/*
 * Hands JNI_OnLoad a hand-built JavaVM that accepts one JNI version, and checks that this version,
 * or -1 when none fits, is both returned and left in gJniVersion.
 */
#include <gtest/gtest.h>
#include <jni.h>

#include "jni/binding_state.h"

using namespace vex;

extern "C" jint JNI_OnLoad(JavaVM* vm, void* reserved);

namespace {

// A VM whose GetEnv accepts exactly one version (or none).
jint gAccepted = 0;
jint JNICALL fakeGetEnv(JavaVM*, void** env, jint version) {
  if (version != gAccepted) return JNI_EVERSION;
  static int dummy;
  *env = &dummy;
  return JNI_OK;
}

struct FakeVm {
  // Value initialisation leaves the other slots null, so JNI_OnLoad can call only GetEnv on this
  // VM.
  JNIInvokeInterface_ functions{};
  JavaVM vm{};
  FakeVm() {
    functions.GetEnv = fakeGetEnv;
    vm.functions = &functions;
  }
};

TEST(JniOnLoad, KeepsFirstAcceptedVersion) {
  struct Case {
    jint accepted;
    jint expected;
  } cases[] = {
      {JNI_VERSION_1_6, JNI_VERSION_1_6},
      {JNI_VERSION_1_4, JNI_VERSION_1_4},
      {JNI_VERSION_1_2, JNI_VERSION_1_2},
      {JNI_VERSION_1_1, JNI_VERSION_1_1},
      {0x10008, -1},  // a VM that knows none of ours
  };
  for (const Case& c : cases) {
    FakeVm fake;
    gAccepted = c.accepted;
    // A failed load must overwrite gJniVersion with -1 too, not leave the previous case's version
    // there.
    EXPECT_EQ(JNI_OnLoad(&fake.vm, nullptr), c.expected) << std::hex << c.accepted;
    EXPECT_EQ(gJniVersion, c.expected);
  }
}

}  // namespace
