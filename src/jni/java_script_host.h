// The script host of one Document.runJS call over the Java host object: each
// callback looks its method up by name at the call, and a method that is
// missing or throws is answered for (the exception cleared): OnAlert 0,
// OnDocClose false, OnTmpFile no path. Texts reach Java through UTF-16, so
// characters past U+FFFF arrive whole.
#pragma once

#include <jni.h>

#include "script/script_host.h"

namespace vex {

class JavaScriptHost final : public ScriptHost {
 public:
  // host is the caller's local reference; both live for the call only.
  JavaScriptHost(JNIEnv* env, jobject host) : env_(env), host_(host) {}

  int32_t OnAlert(int32_t kind, const char* message, const char* title) override;
  void OnConsole(int32_t command, const char* text) override;
  bool OnDocClose() override;
  char* OnTmpFile() override;
  void OnUncaughtException(int32_t code, const char* text) override;

 private:
  // The method of the host object, or null (any exception cleared).
  jmethodID method(const char* name, const char* signature);
  // Calls a void method of (int, String).
  void callIntText(const char* name, int32_t value, const char* text);

  JNIEnv* env_;
  jobject host_;
};

}  // namespace vex
