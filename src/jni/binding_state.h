// Process-wide words of the Java binding. Java sets them before it opens
// documents or renders; they are atomics because a render on one thread may
// read them while another thread changes them.
#pragma once

#include <jni.h>

#include <atomic>
#include <cstdint>

namespace vex {

// The JNI version the VM accepted at load; every call back into Java asks
// GetEnv for this version.
extern jint gJniVersion;

// 1: page renders draw annotations (Global.hideAnnots stores the negation).
extern std::atomic<int32_t> gDrawAnnots;
// Handed to the open sequence by every Document.open* export.
extern std::atomic<int32_t> gOpenFlag;

}  // namespace vex
