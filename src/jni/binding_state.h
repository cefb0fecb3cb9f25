// Process-wide words of the Java binding. Plain globals without a lock: Java
// sets them before it opens documents or renders.
#pragma once

#include <jni.h>

#include <cstdint>

namespace vex {

// The JNI version the VM accepted at load; every call back into Java asks
// GetEnv for this version.
extern jint gJniVersion;

}  // namespace vex
