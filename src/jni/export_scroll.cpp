// Global.drawScroll: one frame of the page-turn animation, straight into an
// Android bitmap.
#include "jni/bmp_lock.h"
#include "jni/dib_buffer.h"
#include "jni/jni_support.h"
#include "jni/scroll_frame.h"

using namespace vex;

extern "C" {

// All three arguments are checked before the lock, so an early return leaves nothing locked. Once
// lockBitmap succeeds there is one straight path, and it ends in unlockBitmap.
JNIEXPORT void JNICALL Java_com_vexlor_pdf_Global_drawScroll(JNIEnv* env, jclass, jobject bitmap, jlong dib1,
                                                             jlong dib2, jint x, jint y, jint style, jint colour) {
  auto page1 = fromHandle<DibBuffer>(dib1);
  auto page2 = fromHandle<DibBuffer>(dib2);
  if (bitmap == nullptr || page1 == nullptr || page2 == nullptr) return;
  BmpLock lock;
  if (!lockBitmap(env, bitmap, &lock)) return;
  // The colour keeps its raw bits: a jint of -1 arrives as 0xFFFFFFFF.
  drawScrollFrame(lock.surface(), page1, page2, x, y, style, static_cast<uint32_t>(colour));
  unlockBitmap(env, bitmap);
}

}  // extern "C"
