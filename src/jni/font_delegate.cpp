#include "jni/font_delegate.h"

#include <cstring>

#include "jni/jni_support.h"

namespace vex {

namespace {

// The delegate's GetExtFont(String, String, int, int[]) returning String;
// null, with the exception a failed lookup raises cleared, when it has none.
jmethodID methodOf(JNIEnv* env, jobject delegate) {
  jclass cls = env->GetObjectClass(delegate);
  if (javaFailed(env) || cls == nullptr) return nullptr;
  jmethodID id =
      env->GetMethodID(cls, "GetExtFont", "(Ljava/lang/String;Ljava/lang/String;I[I)Ljava/lang/String;");
  // Checked first: a failed lookup answers null and leaves the error pending.
  if (javaFailed(env)) id = nullptr;
  env->DeleteLocalRef(cls);
  return id;
}

}  // namespace

FontDelegate::~FontDelegate() {
  if (delegate_ == nullptr) return;
  if (JNIEnv* env = currentEnv(vm_)) env->DeleteGlobalRef(delegate_);
}

bool FontDelegate::set(JNIEnv* env, jobject delegate) {
  if (env == nullptr || delegate == nullptr) return false;
  if (delegate_ != nullptr) {
    env->DeleteGlobalRef(delegate_);
    delegate_ = nullptr;
  }
  if (env->GetJavaVM(&vm_) != JNI_OK) {
    vm_ = nullptr;
    return false;
  }
  // A delegate without the method (or with another signature) is no
  // delegate: refused here, with the NoSuchMethodError cleared.
  if (methodOf(env, delegate) == nullptr) return false;
  delegate_ = env->NewGlobalRef(delegate);
  if (javaFailed(env)) delegate_ = nullptr;
  return delegate_ != nullptr;
}

bool FontDelegate::getExtFont(const char* ordering, const char* name, int32_t style, MemBlock<char>* path,
                              int32_t* outStyle) {
  JNIEnv* env = currentEnv(vm_);
  if (name == nullptr || path == nullptr || delegate_ == nullptr || env == nullptr) return false;
  jmethodID id = methodOf(env, delegate_);
  if (id == nullptr) return false;
  jstring jOrdering = newJavaString(env, ordering != nullptr ? ordering : "");
  jstring jName = newJavaString(env, name);
  jintArray info = env->NewIntArray(1);
  if (javaFailed(env)) info = nullptr;
  bool found = false;
  if (jOrdering != nullptr && jName != nullptr && info != nullptr) {
    auto result = static_cast<jstring>(env->CallObjectMethod(delegate_, id, jOrdering, jName, style, info));
    // A delegate that throws answered no font; its exception goes no further.
    if (javaFailed(env)) result = nullptr;
    jint value = 0;
    env->GetIntArrayRegion(info, 0, 1, &value);
    if (!javaFailed(env) && outStyle != nullptr) *outStyle = value;
    if (result != nullptr) {
      JavaUtf8 file(env, result);
      // A path that does not fit is no font, never a truncated path.
      const int32_t n = file.length();
      if (file.get() != nullptr && n > 0 && n <= kMaxPath && path->allocate(static_cast<size_t>(n) + 1)) {
        std::memcpy(path->get(), file.get(), static_cast<size_t>(n) + 1);
        found = true;
      }
      env->DeleteLocalRef(result);
    }
  }
  if (jOrdering != nullptr) env->DeleteLocalRef(jOrdering);
  if (jName != nullptr) env->DeleteLocalRef(jName);
  if (info != nullptr) env->DeleteLocalRef(info);
  return found;
}

}  // namespace vex
