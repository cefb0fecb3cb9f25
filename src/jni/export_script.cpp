// Document.runJS: the script text and the host object handed to a script
// run on the calling thread.
#include <cstdint>

#include "api/doc_handle.h"
#include "base/mem_block.h"
#include "jni/engine_instance.h"
#include "jni/java_script_host.h"
#include "jni/jni_support.h"
#include "script/script_run.h"

using namespace vex;

namespace {

// Longest script text taken (UTF-16 units); the run's heap is capped anyway.
constexpr jsize kMaxScriptUnits = jsize{1} << 26;

// The Java string as UTF-8 of *length bytes: pairs joined, a lone surrogate
// kept as its three bytes, U+0000 kept as a byte of the text.
bool scriptText(JNIEnv* env, jstring script, MemBlock<char>& out, size_t* length) {
  const jsize units = env->GetStringLength(script);
  if (javaFailed(env) || units < 0 || units > kMaxScriptUnits) return false;
  MemBlock<uint16_t> wide;
  if (!wide.allocate(static_cast<size_t>(units) + 1)) return false;
  env->GetStringRegion(script, 0, units, reinterpret_cast<jchar*>(wide.get()));
  if (javaFailed(env)) return false;
  if (!out.allocate(static_cast<size_t>(units) * 3 + 1)) return false;
  const uint16_t* w = wide.get();
  auto* o = reinterpret_cast<uint8_t*>(out.get());
  for (jsize i = 0; i < units; i++) {
    uint32_t c = w[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (w[++i] - 0xDC00);
      *o++ = static_cast<uint8_t>(0xF0 | (c >> 18));
      *o++ = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
      *o++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else if (c < 0x80) {
      *o++ = static_cast<uint8_t>(c);
    } else if (c < 0x800) {
      *o++ = static_cast<uint8_t>(0xC0 | (c >> 6));
      *o++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else {
      *o++ = static_cast<uint8_t>(0xE0 | (c >> 12));
      *o++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
    }
  }
  *o = 0;
  *length = static_cast<size_t>(o - reinterpret_cast<uint8_t*>(out.get()));
  return true;
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_runJS(JNIEnv* env, jclass, jlong doc, jstring script,
                                                              jobject host) {
  auto d = fromHandle<DocHandle>(doc);
  if (d == nullptr || script == nullptr || host == nullptr || d->writable == 0) return JNI_FALSE;
  MemBlock<char> text;
  size_t length = 0;
  if (!scriptText(env, script, text, &length)) return JNI_FALSE;
  JavaScriptHost scriptHost(env, host);
  const ScriptRunResult r = runDocumentScript(d, text.get(), length, &scriptHost, &bindingEngine());
  return r == ScriptRunResult::ok ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
