// Global.loadStdFont and Global.unloadStdFont: the outline files that let the
// 14 standard fonts draw without any system font, one file per slot (0-13 in
// the order Courier, Courier-Bold, Courier-BoldOblique, Courier-Oblique,
// Helvetica and its three styles, Symbol, Times-Roman and its three styles,
// ZapfDingbats).
#include "fonts/outline/std_outlines.h"
#include "jni/jni_support.h"

using namespace vex;

extern "C" {

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Global_loadStdFont(JNIEnv* env, jclass, jint index, jstring path) {
  if (index < 0 || index > 13 || path == nullptr) return;
  JavaUtf8 p(env, path);
  if (p.get() != nullptr) (void)loadStdFontOutlines(index, p.get());
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Global_unloadStdFont(JNIEnv*, jclass, jint index) {
  unloadStdFontOutlines(index);
}

}  // extern "C"
