#include "jni/font_delegate.h"

#include <cstring>

#include "jni/jni_support.h"

namespace vex {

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
  delegate_ = env->NewGlobalRef(delegate);
  if (javaFailed(env)) delegate_ = nullptr;
  return delegate_ != nullptr;
}

void FontDelegate::getExtFont(const char* ordering, const char* fontName, int32_t style, char* path,
                              int32_t pathSize, int32_t* faceInfo) {
  if (path == nullptr || pathSize <= 0) return;
  path[0] = 0;
  JNIEnv* env = currentEnv(vm_);
  if (fontName == nullptr || delegate_ == nullptr || env == nullptr) return;
  jclass cls = env->GetObjectClass(delegate_);
  if (cls == nullptr || javaFailed(env)) return;
  jmethodID id =
      env->GetMethodID(cls, "GetExtFont", "(Ljava/lang/String;Ljava/lang/String;I[I)Ljava/lang/String;");
  env->DeleteLocalRef(cls);
  if (id == nullptr || javaFailed(env)) return;
  jstring jOrdering = newJavaString(env, ordering);
  jstring jName = newJavaString(env, fontName);
  jintArray info = env->NewIntArray(1);
  if (javaFailed(env)) info = nullptr;
  if (jName != nullptr && info != nullptr) {
    auto result = static_cast<jstring>(env->CallObjectMethod(delegate_, id, jOrdering, jName, style, info));
    if (javaFailed(env)) result = nullptr;
    jint value = 0;
    env->GetIntArrayRegion(info, 0, 1, &value);
    if (!javaFailed(env) && faceInfo != nullptr) *faceInfo = value;
    if (result != nullptr) {
      JavaUtf8 file(env, result);
      // A path that does not fit is no font, never a truncated path.
      if (file.get() != nullptr && file.length() < pathSize) std::memcpy(path, file.get(), static_cast<size_t>(file.length()) + 1);
      env->DeleteLocalRef(result);
    }
  }
  if (jOrdering != nullptr) env->DeleteLocalRef(jOrdering);
  if (jName != nullptr) env->DeleteLocalRef(jName);
  if (info != nullptr) env->DeleteLocalRef(info);
}

}  // namespace vex
