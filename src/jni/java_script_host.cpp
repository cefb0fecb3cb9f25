/*
 * Passes script events on to a Java object by calling its methods by name. Each callback resolves
 * its method ID through one shared lookup, makes the Java strings it needs and calls; a pending
 * exception is cleared before an answer is used, because the result of a call that threw means
 * nothing. All callbacks share the one JNIEnv and host reference, so they must run on the thread
 * that JNIEnv belongs to.
 */
#include "jni/java_script_host.h"

#include <cstring>

#include "base/mem.h"
#include "jni/jni_support.h"

namespace vex {

namespace {

// Local references of one callback, deleted when it returns.
class LocalRefs {
 public:
  explicit LocalRefs(JNIEnv* env) : env_(env) {}
  ~LocalRefs() {
    for (int i = 0; i < count_; i++) env_->DeleteLocalRef(refs_[i]);
  }
  LocalRefs(const LocalRefs&) = delete;
  LocalRefs& operator=(const LocalRefs&) = delete;
  template <typename T>
  T add(T ref) {
    // There is room for four references: a fifth would still be returned to the caller but not
    // deleted here. Null passes through untouched, so a string that could not be made needs no
    // check before it is added.
    if (ref != nullptr && count_ < 4) refs_[count_++] = ref;
    return ref;
  }

 private:
  JNIEnv* env_;
  jobject refs_[4] = {};
  int count_ = 0;
};

}  // namespace

jmethodID JavaScriptHost::method(const char* name, const char* signature) {
  if (env_ == nullptr || host_ == nullptr) return nullptr;
  jclass cls = env_->GetObjectClass(host_);
  if (cls == nullptr || javaFailed(env_)) return nullptr;
  jmethodID id = env_->GetMethodID(cls, name, signature);
  // GetMethodID raises NoSuchMethodError for a missing method. It is cleared before DeleteLocalRef
  // and whatever JNI call the script makes next.
  if (javaFailed(env_)) id = nullptr;
  env_->DeleteLocalRef(cls);
  return id;
}

int32_t JavaScriptHost::OnAlert(int32_t kind, const char* message, const char* title) {
  jmethodID id = method("OnAlert", "(ILjava/lang/String;Ljava/lang/String;)I");
  if (id == nullptr) return 0;
  LocalRefs refs(env_);
  // A null text stays null and reaches Java as a null argument; the call is still made.
  jstring jMessage = refs.add(newJavaString(env_, message));
  jstring jTitle = refs.add(newJavaString(env_, title));
  const jint answer = env_->CallIntMethod(host_, id, static_cast<jint>(kind), jMessage, jTitle);
  return javaFailed(env_) ? 0 : answer;
}

void JavaScriptHost::OnConsole(int32_t command, const char* text) { callIntText("OnConsole", command, text); }

bool JavaScriptHost::OnDocClose() {
  jmethodID id = method("OnDocClose", "()I");
  if (id == nullptr) return false;
  const jint answer = env_->CallIntMethod(host_, id);
  return !javaFailed(env_) && answer != 0;
}

char* JavaScriptHost::OnTmpFile() {
  jmethodID id = method("OnTmpFile", "()Ljava/lang/String;");
  if (id == nullptr) return nullptr;
  LocalRefs refs(env_);
  auto path = refs.add(static_cast<jstring>(env_->CallObjectMethod(host_, id)));
  if (javaFailed(env_) || path == nullptr) return nullptr;
  JavaUtf8 utf8(env_, path);
  if (utf8.get() == nullptr) return nullptr;
  // The copy outlives both the Java string and utf8, and passes to the caller. The extra byte
  // takes the terminating NUL along: "/a/b" needs 5 bytes.
  auto* copy = static_cast<char*>(memAlloc(static_cast<size_t>(utf8.length()) + 1));
  if (copy != nullptr) std::memcpy(copy, utf8.get(), static_cast<size_t>(utf8.length()) + 1);
  return copy;
}

void JavaScriptHost::OnUncaughtException(int32_t code, const char* text) {
  callIntText("OnUncaughtException", code, text);
}

void JavaScriptHost::callIntText(const char* name, int32_t value, const char* text) {
  jmethodID id = method(name, "(ILjava/lang/String;)V");
  if (id == nullptr) return;
  LocalRefs refs(env_);
  jstring jText = refs.add(newJavaString(env_, text));
  env_->CallVoidMethod(host_, id, static_cast<jint>(value), jText);
  (void)javaFailed(env_);
}

}  // namespace vex
