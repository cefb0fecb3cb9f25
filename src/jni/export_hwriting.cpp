// HWriting exports: the handwriting canvas behind a Java long, fed by the
// pen events and drawn onto a BMP handle.
#include "jni/bmp_lock.h"
#include "jni/hwriting_draw.h"
#include "jni/jni_support.h"
#include "viewer/hwriting_canvas.h"

using namespace vex;

extern "C" {

// Each export turns its Java long back into the native canvas and forwards the event, so whatever
// the canvas has gathered stays in native memory between calls. The handle from create goes to
// onDown, onMove, onUp and onDraw until destroy takes it back; one that resolves to null makes the
// call do nothing.
JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_HWriting_create(JNIEnv*, jclass, jint width, jint height, jfloat minWidth,
                                                             jfloat maxWidth, jint c1, jint c2, jint c3) {
  return toHandle(HWritingCanvas::create(width, height, minWidth, maxWidth, c1, c2, c3));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_HWriting_onDown(JNIEnv*, jclass, jlong hand, jfloat x, jfloat y) {
  if (auto c = fromHandle<HWritingCanvas>(hand)) c->onDown(x, y);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_HWriting_onMove(JNIEnv*, jclass, jlong hand, jfloat x, jfloat y) {
  if (auto c = fromHandle<HWritingCanvas>(hand)) c->onMove(x, y);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_HWriting_onUp(JNIEnv*, jclass, jlong hand, jfloat x, jfloat y) {
  if (auto c = fromHandle<HWritingCanvas>(hand)) c->onUp(x, y);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_HWriting_onDraw(JNIEnv*, jclass, jlong hand, jlong bmp) {
  auto c = fromHandle<HWritingCanvas>(hand);
  auto b = fromHandle<BmpLock>(bmp);
  // Both handles must resolve before anything is drawn. This export itself neither locks nor
  // unlocks the bitmap.
  if (c != nullptr && b != nullptr) drawHandwriting(*c, *b);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_HWriting_destroy(JNIEnv*, jclass, jlong hand) {
  // Deleting null does nothing, so a null from takeHandle needs no check.
  delete takeHandle<HWritingCanvas>(hand);
}

}  // extern "C"
