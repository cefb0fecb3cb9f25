// What every export shares: handles as full 64-bit native addresses, the
// float <-> Fixed26 conversions, Java exception checks after calls that can
// raise one, and the string copies in both directions (paths and passwords
// through UTF-16, so supplementary characters reach the file system as
// standard UTF-8, and Java strings made from UTF-16 with NewString).
#pragma once

#include <jni.h>

#include <cstdint>

#include "base/fixed26.h"
#include "base/mem_block.h"

namespace vex {

// ---- Handles ----
// A handle is absent only when the whole 64-bit value is 0.
template <typename T>
inline T* fromHandle(jlong handle) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(static_cast<uint64_t>(handle)));
}
template <typename T>
inline jlong toHandle(T* object) {
  return static_cast<jlong>(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object)));
}

// ---- Numbers ----
// Single-precision product with 2^26 truncated toward zero; NaN, infinities
// and values past the range saturate (fixedFromFloat).
inline Fixed26 floatToFixed(jfloat f) { return fixedFromFloat(f); }
inline jfloat fixedToJFloat(Fixed26 v) { return fixedToFloat(v); }

// ---- Exceptions ----
// True (and the exception cleared) when the last call left one pending; the
// caller treats the call as failed.
bool javaFailed(JNIEnv* env);

// The calling thread's environment for the version JNI_OnLoad kept; null
// when the thread is not attached.
JNIEnv* currentEnv(JavaVM* vm);

// ---- Strings from Java ----
// Longest Java string taken as a path, password or name (UTF-16 units).
constexpr jsize kMaxJavaStringUnits = 1 << 20;

// A NUL-terminated standard UTF-8 copy of a Java string (memAlloc). Empty
// (data() null) for a null string, a string with U+0000 inside (which would
// silently cut a path short), one longer than kMaxJavaStringUnits, or a
// failed allocation. With `secret` the bytes are wiped before they are freed
// (passwords).
class JavaUtf8 {
 public:
  JavaUtf8(JNIEnv* env, jstring s, bool secret = false);
  ~JavaUtf8();
  JavaUtf8(const JavaUtf8&) = delete;
  JavaUtf8& operator=(const JavaUtf8&) = delete;
  const char* get() const { return bytes_.get(); }
  int32_t length() const { return length_; }
  // Wipes (when secret) and frees now.
  void clear();

 private:
  MemBlock<char> bytes_;
  int32_t length_ = 0;
  bool secret_;
};

// A NUL-terminated UTF-16 copy of a Java string (text for PDF text strings,
// titles and contents; a U+0000 inside ends the text there). Empty (get()
// null) for a null string or a failed allocation.
class JavaUtf16 {
 public:
  JavaUtf16(JNIEnv* env, jstring s);
  JavaUtf16(const JavaUtf16&) = delete;
  JavaUtf16& operator=(const JavaUtf16&) = delete;
  const uint16_t* get() const { return units_.get(); }
  int32_t length() const { return length_; }

 private:
  MemBlock<uint16_t> units_;
  int32_t length_ = 0;
};

// ---- Strings to Java ----
// A Java string from UTF-8 text (decoded to UTF-16, made with NewString);
// null for null text or on failure (any exception cleared).
jstring newJavaString(JNIEnv* env, const char* utf8);
jstring newJavaStringUtf16(JNIEnv* env, const uint16_t* units, int32_t count);

// ---- Arrays ----
// Reads n floats from a Java array (false for null, a shorter array or an
// exception); writes n floats back.
bool readFloats(JNIEnv* env, jfloatArray array, float* out, jsize n);
bool writeFloats(JNIEnv* env, jfloatArray array, const float* values, jsize n);
// The int and byte twins, with the same checks.
bool readInts(JNIEnv* env, jintArray array, jint* out, jsize n);
bool writeInts(JNIEnv* env, jintArray array, const jint* values, jsize n);
bool readBytes(JNIEnv* env, jbyteArray array, uint8_t* out, jsize n);
bool writeBytes(JNIEnv* env, jbyteArray array, const uint8_t* values, jsize n);
// A new Java array holding n values; null on failure (exception cleared).
jbyteArray newByteArray(JNIEnv* env, const uint8_t* values, jsize n);
jfloatArray newFloatArray(JNIEnv* env, const float* values, jsize n);

}  // namespace vex
