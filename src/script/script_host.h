// The application's side of one script run: the five callbacks through
// which script objects show alerts and console output, ask whether a closing
// document is to be saved, get temporary file paths and report an error the
// script did not catch. Texts are standard UTF-8 both ways, NUL-terminated
// (a U+0000 inside a text is written C0 80, as JNI writes it). The Java
// adapter lives in the binding; tests record the calls.
#pragma once

#include <cstdint>

namespace vex {

class ScriptHost {
 public:
  // The answer of the alert (the button pressed); message and title may be null.
  virtual int32_t OnAlert(int32_t kind, const char* message, const char* title) = 0;
  // 0 clear, 1 hide, 2 print the text as a line, 3 show.
  virtual void OnConsole(int32_t command, const char* text) = 0;
  // Whether a document a script closes is to be saved first.
  virtual bool OnDocClose() = 0;
  // A new path for a temporary file (memAlloc; the caller memFrees it), or null.
  virtual char* OnTmpFile() = 0;
  virtual void OnUncaughtException(int32_t code, const char* text) = 0;

 protected:
  ~ScriptHost() = default;
};

}  // namespace vex
