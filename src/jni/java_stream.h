// A document stream whose bytes come from a Java object (Document.openStream
// and createForStream). Each operation calls the object's method on the
// calling thread; the Java side speaks 32-bit positions, so positions that do
// not fit are refused instead of being cut to their low bits, and read and
// write counts are bounded and checked against what Java answers.
#pragma once

#include <jni.h>

#include <cstdint>

#include "base/io_stream.h"

namespace vex {

class JavaStream : public IoStream {
 public:
  // Largest Java array made for one read or write call.
  static constexpr int32_t kChunk = 1 << 20;

  // Takes a global reference to the object; valid() false when it cannot.
  JavaStream(JNIEnv* env, jobject stream);
  ~JavaStream() override;
  JavaStream(const JavaStream&) = delete;
  JavaStream& operator=(const JavaStream&) = delete;

  bool valid() const { return object_ != nullptr; }
  // The object's writeable() answer; false when the call fails.
  bool writeable();

  int64_t getSize() override;
  int64_t tell() override;
  // 0 when the target lies outside 0 .. 2^31 - 1 (as the Java side counts),
  // for an unknown origin, or when Java fails.
  int seek(int origin, int64_t offset) override;
  int64_t read(void* dest, int64_t count) override;
  int64_t write(const void* src, int64_t count) override;
  void close() override { baseOffset = 0; }
  int flush() override { return 0; }

 private:
  JavaVM* vm_ = nullptr;
  jobject object_ = nullptr;

  // Calls an int method without arguments; false when it is missing or throws.
  bool callInt(JNIEnv* env, const char* name, jint* out);
  jmethodID method(JNIEnv* env, const char* name, const char* signature);
};

}  // namespace vex
