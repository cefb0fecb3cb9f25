/*
 * Guards the crossing between Java and native code: page handles are resolved, strings and arrays
 * are copied, and an exception left by a JNI call is cleared and turned into a failure value.
 * Contents are copied with the Get and Set Region functions between Java objects and native
 * memory, so no buffer borrowed from the VM has to be given back. The array readers and writers
 * share one length check that runs before the copy.
 */
#include "jni/jni_support.h"

#include <openssl/crypto.h>

#include "api/doc_handle.h"
#include "api/page_handle.h"
#include "base/utf.h"
#include "document/pages/pdf_page.h"
#include "jni/binding_state.h"

namespace vex {

// Most JNI functions must not be called with an exception pending, so this belongs straight after
// the call it judges. It clears as it reports: asked twice about the same call, it answers false
// the second time.
bool javaFailed(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

bool pageRemoved(const PageHandle* page) {
  return page->page != nullptr && page->page->removed.load(std::memory_order_acquire);
}

HandleUse<PageHandle> editablePage(jlong page) {
  auto p = fromHandle<PageHandle>(page);
  // Returning an empty holder destroys p, which gives back its hold on the document.
  if (p == nullptr || p->doc == nullptr || p->page == nullptr || p->doc->writable == 0) return {};
  // The flag takes the loader's result, so a result of 0 makes the next call try again.
  if (p->contentLoaded == 0) p->contentLoaded = loadPageContent(p->doc, p->page, &p->status);
  return p;
}

HandleUse<PageHandle> pageRecords(jlong page) {
  auto p = fromHandle<PageHandle>(page);
  if (p == nullptr) return {};
  p->recordsLock.lock();
  // From here the holder unlocks. It does so before it gives back the use that keeps the document,
  // and with it this mutex, from being freed.
  p.adoptLock(&p->recordsLock);
  return p;
}

JNIEnv* currentEnv(JavaVM* vm) {
  if (vm == nullptr) return nullptr;
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), gJniVersion) != JNI_OK) return nullptr;
  return env;
}

JavaUtf8::JavaUtf8(JNIEnv* env, jstring s, bool secret) : secret_(secret) {
  if (env == nullptr || s == nullptr) return;
  const jsize units = env->GetStringLength(s);
  if (javaFailed(env) || units < 0 || units > kMaxJavaStringUnits) return;
  // The UTF-16 units go straight into our own block (GetStringRegion), so the
  // VM hands out no copy of a password that we could not wipe.
  MemBlock<uint16_t> wide;
  if (!wide.allocate(static_cast<size_t>(units) + 1)) return;
  env->GetStringRegion(s, 0, units, wide.get());
  if (javaFailed(env)) {
    // Some units may have arrived before the failure, so this path wipes too: two bytes for each
    // unit and for the terminator.
    if (secret_) OPENSSL_cleanse(wide.get(), (static_cast<size_t>(units) + 1) * 2);
    return;
  }
  wide.get()[units] = 0;
  bool hasNul = false;
  for (jsize i = 0; i < units; i++) hasNul |= wide.get()[i] == 0;
  // Three UTF-8 bytes per unit at most (a pair of units gives four).
  const int64_t limit = static_cast<int64_t>(units) * 3;
  // A surrogate pair has a limit of 6 bytes and needs 4. The longest string accepted, 2^20 units,
  // gives 3145728, well inside the int32_t passed below.
  if (!hasNul && bytes_.allocate(static_cast<size_t>(limit) + 1)) {
    length_ = utf16ToUtf8(wide.get(), bytes_.get(), static_cast<int32_t>(limit));
  }
  if (secret_) OPENSSL_cleanse(wide.get(), (static_cast<size_t>(units) + 1) * 2);
}

void JavaUtf8::clear() {
  // A plain memset just before a free may be optimised away; OPENSSL_cleanse is not. After an
  // explicit clear() the destructor finds a null block and wipes nothing.
  if (secret_ && bytes_.get() != nullptr) OPENSSL_cleanse(bytes_.get(), static_cast<size_t>(length_) + 1);
  bytes_.reset();
  length_ = 0;
}

JavaUtf8::~JavaUtf8() { clear(); }

jstring newJavaStringUtf16(JNIEnv* env, const uint16_t* units, int32_t count) {
  if (env == nullptr || units == nullptr || count < 0) return nullptr;
  jstring s = env->NewString(reinterpret_cast<const jchar*>(units), count);
  if (javaFailed(env)) return nullptr;
  return s;
}

jstring newJavaString(JNIEnv* env, const char* utf8) {
  if (env == nullptr || utf8 == nullptr) return nullptr;
  size_t n = 0;
  while (utf8[n] != 0) n++;
  // Keeps n + 1 inside int32_t, so the cast of n below loses nothing.
  if (n > static_cast<size_t>(INT32_MAX) - 2) return nullptr;
  // One unit per byte at most.
  MemBlock<uint16_t> wide;
  if (!wide.allocate(n + 1)) return nullptr;
  const int32_t count = utf8ToUtf16(utf8, wide.get(), static_cast<int32_t>(n));
  // NewStringUTF would expect modified UTF-8, which writes a character past U+FFFF as two
  // three-byte halves, hence the way through UTF-16.
  return newJavaStringUtf16(env, wide.get(), count);
}

JavaUtf16::JavaUtf16(JNIEnv* env, jstring s) {
  if (env == nullptr || s == nullptr) return;
  const jsize n = env->GetStringLength(s);
  if (javaFailed(env) || n < 0 || !units_.allocate(static_cast<size_t>(n) + 1)) return;
  env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(units_.get()));
  if (javaFailed(env)) {
    units_.reset();
    return;
  }
  units_[static_cast<size_t>(n)] = 0;
  length_ = n;
  // The length stops at the first U+0000: "ab", U+0000, "cd" has n 5 and length_ 2. JavaUtf8
  // refuses such a string instead.
  for (jsize i = 0; i < n; i++) {
    if (units_[static_cast<size_t>(i)] == 0) {
      length_ = i;
      break;
    }
  }
}

namespace {

// The array's length when it holds at least n values (n not negative).
bool holds(JNIEnv* env, jarray array, jsize n) {
  if (env == nullptr || array == nullptr || n < 0) return false;
  const jsize len = env->GetArrayLength(array);
  // A longer array passes; the callers then touch its first n values only. Checking here keeps the
  // Region calls from raising an index exception.
  return !javaFailed(env) && len >= n;
}

}  // namespace

bool readFloats(JNIEnv* env, jfloatArray array, float* out, jsize n) {
  if (!holds(env, array, n)) return false;
  env->GetFloatArrayRegion(array, 0, n, out);
  return !javaFailed(env);
}

bool writeFloats(JNIEnv* env, jfloatArray array, const float* values, jsize n) {
  if (!holds(env, array, n)) return false;
  env->SetFloatArrayRegion(array, 0, n, values);
  return !javaFailed(env);
}

bool readInts(JNIEnv* env, jintArray array, jint* out, jsize n) {
  if (!holds(env, array, n)) return false;
  env->GetIntArrayRegion(array, 0, n, out);
  return !javaFailed(env);
}

bool writeInts(JNIEnv* env, jintArray array, const jint* values, jsize n) {
  if (!holds(env, array, n)) return false;
  env->SetIntArrayRegion(array, 0, n, values);
  return !javaFailed(env);
}

bool readBytes(JNIEnv* env, jbyteArray array, uint8_t* out, jsize n) {
  if (!holds(env, array, n)) return false;
  env->GetByteArrayRegion(array, 0, n, reinterpret_cast<jbyte*>(out));
  return !javaFailed(env);
}

bool writeBytes(JNIEnv* env, jbyteArray array, const uint8_t* values, jsize n) {
  if (!holds(env, array, n)) return false;
  env->SetByteArrayRegion(array, 0, n, reinterpret_cast<const jbyte*>(values));
  return !javaFailed(env);
}

jbyteArray newByteArray(JNIEnv* env, const uint8_t* values, jsize n) {
  // A null pointer is accepted only together with n 0, which makes an empty array.
  if (env == nullptr || n < 0 || (n > 0 && values == nullptr)) return nullptr;
  jbyteArray a = env->NewByteArray(n);
  if (javaFailed(env) || a == nullptr) return nullptr;
  env->SetByteArrayRegion(a, 0, n, reinterpret_cast<const jbyte*>(values));
  if (javaFailed(env)) {
    // Without this the unused array would stay referenced until the native method returns to Java.
    env->DeleteLocalRef(a);
    return nullptr;
  }
  return a;
}

jfloatArray newFloatArray(JNIEnv* env, const float* values, jsize n) {
  if (env == nullptr || n < 0 || (n > 0 && values == nullptr)) return nullptr;
  jfloatArray a = env->NewFloatArray(n);
  if (javaFailed(env) || a == nullptr) return nullptr;
  env->SetFloatArrayRegion(a, 0, n, values);
  if (javaFailed(env)) {
    env->DeleteLocalRef(a);
    return nullptr;
  }
  return a;
}

}  // namespace vex
