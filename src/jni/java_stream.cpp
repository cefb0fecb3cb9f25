/*
 * Turns stream operations into calls on a Java object that counts positions from its own start,
 * while callers count from baseOffset. Sizes and positions coming back have baseOffset taken off,
 * and a seek from the start has it added. The constructor keeps the VM and a global reference
 * instead of the JNIEnv, so each operation fetches the environment of the thread it runs on. When
 * Java fails, the operation returns its failure value, or the number of bytes moved so far.
 */
#include "jni/java_stream.h"

#include "jni/jni_support.h"

namespace vex {

JavaStream::JavaStream(JNIEnv* env, jobject stream) {
  if (env == nullptr || stream == nullptr) return;
  if (env->GetJavaVM(&vm_) != JNI_OK) {
    vm_ = nullptr;
    return;
  }
  // A local reference would die when the native call that made the stream returns; the global one
  // keeps the object alive until the destructor deletes it.
  object_ = env->NewGlobalRef(stream);
  if (javaFailed(env)) object_ = nullptr;
}

JavaStream::~JavaStream() {
  baseOffset = 0;
  if (object_ == nullptr) return;
  if (JNIEnv* env = currentEnv(vm_)) env->DeleteGlobalRef(object_);
}

jmethodID JavaStream::method(JNIEnv* env, const char* name, const char* signature) {
  jclass cls = env->GetObjectClass(object_);
  if (cls == nullptr || javaFailed(env)) return nullptr;
  jmethodID id = env->GetMethodID(cls, name, signature);
  // DeleteLocalRef is allowed while an exception is pending, so the class reference can go before
  // the outcome of the lookup is checked.
  env->DeleteLocalRef(cls);
  if (javaFailed(env)) return nullptr;
  return id;
}

bool JavaStream::callInt(JNIEnv* env, const char* name, jint* out) {
  jmethodID id = method(env, name, "()I");
  if (id == nullptr) return false;
  *out = env->CallIntMethod(object_, id);
  return !javaFailed(env);
}

bool JavaStream::writeable() {
  JNIEnv* env = currentEnv(vm_);
  if (env == nullptr || object_ == nullptr) return false;
  jmethodID id = method(env, "writeable", "()Z");
  if (id == nullptr) return false;
  const jboolean r = env->CallBooleanMethod(object_, id);
  return !javaFailed(env) && r;
}

int64_t JavaStream::getSize() {
  JNIEnv* env = currentEnv(vm_);
  jint size = 0;
  if (env == nullptr || object_ == nullptr || !callInt(env, "get_size", &size) || size < 0) return 0;
  // With a Java size of 100 and a baseOffset of 30 the stream is 70 bytes long; a base past the
  // end gives 0, not a negative size.
  const int64_t n = static_cast<int64_t>(size) - baseOffset;
  return n > 0 ? n : 0;
}

int64_t JavaStream::tell() {
  JNIEnv* env = currentEnv(vm_);
  jint pos = 0;
  if (env == nullptr || object_ == nullptr || !callInt(env, "tell", &pos) || pos < 0) return -1;
  return static_cast<int64_t>(pos) - baseOffset;
}

int JavaStream::seek(int origin, int64_t offset) {
  JNIEnv* env = currentEnv(vm_);
  if (env == nullptr || object_ == nullptr) return 0;
  // Offsets come from the file's own numbers: keep the sum inside 64 bits.
  if (offset > INT32_MAX * int64_t(4) || offset < -INT32_MAX * int64_t(4)) return 0;
  int64_t target;
  jint where = 0;
  switch (origin) {
    // Only this origin adds baseOffset, because the two below start from Java's own count, which
    // already includes it. With baseOffset 100, offset 20 from the start gives 120; offset -20
    // from that current position then gives 100.
    case SEEK_FROM_START: target = baseOffset + offset; break;
    case SEEK_FROM_CURRENT:
      if (!callInt(env, "tell", &where) || where < 0) return 0;
      target = where + offset;
      break;
    case SEEK_FROM_END:
      if (!callInt(env, "get_size", &where) || where < 0) return 0;
      target = where + offset;
      break;
    default: return 0;
  }
  if (target < 0 || target > INT32_MAX) return 0;
  jmethodID id = method(env, "seek", "(I)V");
  if (id == nullptr) return 0;
  env->CallVoidMethod(object_, id, static_cast<jint>(target));
  return javaFailed(env) ? 0 : 1;
}

int64_t JavaStream::read(void* dest, int64_t count) {
  if (count <= 0 || dest == nullptr || object_ == nullptr) return 0;
  JNIEnv* env = currentEnv(vm_);
  if (env == nullptr) return 0;
  jmethodID id = method(env, "read", "([B)I");
  if (id == nullptr) return 0;
  const jsize chunk = static_cast<jsize>(count < kChunk ? count : kChunk);
  jbyteArray array = env->NewByteArray(chunk);
  if (array == nullptr || javaFailed(env)) return 0;
  auto* out = static_cast<uint8_t*>(dest);
  int64_t done = 0;
  while (done < count) {
    const jsize want = static_cast<jsize>(count - done < chunk ? count - done : chunk);
    // The Java method fills the array it is given: a smaller request gets a
    // fresh array of exactly that length.
    jbyteArray use = array;
    // A read of 2.5 MiB fills the 1 MiB array twice and needs a 512 KiB one for the last pass.
    if (want != chunk) {
      use = env->NewByteArray(want);
      if (use == nullptr || javaFailed(env)) break;
    }
    jint n = env->CallIntMethod(object_, id, use);
    if (javaFailed(env)) n = 0;
    // A negative answer is the end of the stream. An answer above the
    // request cannot be true: taken as the end too, never as data (clipping
    // it would make a stream that keeps claiming bytes endless).
    if (n > want) n = 0;
    if (n > 0) {
      env->GetByteArrayRegion(use, 0, n, reinterpret_cast<jbyte*>(out + done));
      if (javaFailed(env)) n = 0;
    }
    if (use != array) env->DeleteLocalRef(use);
    if (n <= 0) break;
    done += n;
    // A short answer ends the read without asking again; the caller learns from the returned count
    // how much arrived.
    if (n < want) break;
  }
  env->DeleteLocalRef(array);
  return done;
}

int64_t JavaStream::write(const void* src, int64_t count) {
  if (count <= 0 || src == nullptr || object_ == nullptr) return 0;
  JNIEnv* env = currentEnv(vm_);
  if (env == nullptr) return 0;
  jmethodID id = method(env, "write", "([B)I");
  if (id == nullptr) return 0;
  const auto* in = static_cast<const uint8_t*>(src);
  int64_t done = 0;
  while (done < count) {
    const jsize want = static_cast<jsize>(count - done < kChunk ? count - done : kChunk);
    // The Java method is given no length, so the array must be exactly as long as the data of this
    // pass.
    jbyteArray array = env->NewByteArray(want);
    if (array == nullptr || javaFailed(env)) break;
    env->SetByteArrayRegion(array, 0, want, reinterpret_cast<const jbyte*>(in + done));
    // If the copy into the array failed, Java is not called, so it cannot write an array that was
    // not filled.
    jint n = javaFailed(env) ? 0 : env->CallIntMethod(object_, id, array);
    if (javaFailed(env)) n = 0;
    env->DeleteLocalRef(array);
    // Unlike in read, an answer above the request is clipped and counts as a full pass: done
    // cannot go past count, nor in + done past the end of src.
    if (n > want) n = want;
    if (n <= 0) break;
    done += n;
    if (n < want) break;
  }
  return done;
}

}  // namespace vex
