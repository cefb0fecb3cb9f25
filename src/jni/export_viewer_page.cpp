// VNPage exports: the viewer page's record, layout, grid and conversions,
// its window walks and drawing, and its block mode. The listener and the
// canvas are the application's objects, used on the calling thread.
#include <new>

#include "base/geometry.h"
#include "jni/binding_state.h"
#include "jni/bmp_lock.h"
#include "jni/export_viewer_host.h"
#include "jni/jni_support.h"
#include "viewer/vn_page.h"

using namespace vex;

namespace {

// Shared lookup of the exports that use a page without ending it. They all test the result and
// answer a missing page with a neutral value or by doing nothing.
HandleUse<VNPage> pageOf(jlong handle) { return fromHandle<VNPage>(handle); }
// Only renderSync passes this on. Cells rendered by the application get the flag in
// VNCache.render, at the time they are rendered.
bool drawAnnots() { return gDrawAnnots.load(std::memory_order_acquire) != 0; }

// Lets drawPageGray give up the bitmap lock through the GrayLock interface without knowing about
// JNI. It only borrows the lock, and the GrayBitmapLock destructor still covers the case where
// unlock is not called.
class GrayUnlock : public GrayLock {
 public:
  explicit GrayUnlock(GrayBitmapLock* lock) : lock_(lock) {}
  void unlock() override { lock_->unlock(); }

 private:
  GrayBitmapLock* lock_;
};

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_VNPage_create(JNIEnv* env, jclass, jlong doc, jint pageIndex,
                                                          jint cellWidth, jint cellHeight, jobject config) {
  auto d = fromHandle<DocHandle>(doc);
  if (d == nullptr) return 0;
  JniBlockBitmapHost host(env);
  void* global = nullptr;
  if (config != nullptr) {
    // The config argument is a local reference that ends when this call returns, while the page
    // lives on, so a global one is made. A null config is passed on as null.
    global = env->NewGlobalRef(config);
    if (global == nullptr) {
      javaFailed(env);
      return 0;
    }
  }
  SharedObject* shared = shareObject(global, host);
  if (shared == nullptr) return 0;
  // The release after this line runs whether or not a page came back, so this call's own hold on
  // the configuration ends on both paths.
  VNPage* p = createViewerPage(d, pageIndex, cellWidth, cellHeight, shared, host);
  // The page and its blocks hold the configuration now.
  releaseShared(shared, host);
  return toHandle(p);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_VNPage_destroy(JNIEnv* env, jclass, jlong page, jobject listener) {
  // Tested before the handle is taken: a call without a listener leaves the page and its handle as
  // they were, so destroy can be called again with one.
  if (listener == nullptr) return;
  auto p = takeHandle<VNPage>(page);
  if (p == nullptr) return;
  // The page still has cells and blocks to hand back while it is destroyed, which is why this call
  // needs a listener as well as the bitmap host.
  JniViewerListener l(env, listener);
  JniBlockBitmapHost host(env);
  destroyViewerPage(p, l, host);
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_VNPage_getPageNo(JNIEnv*, jclass, jlong page) {
  auto p = pageOf(page);
  // -1 marks a missing page, since 0 is an index a page can have. The position and size getters
  // below give 0 instead.
  return p != nullptr ? p->pageIndex : -1;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_VNPage_getX(JNIEnv*, jclass, jlong page) {
  auto p = pageOf(page);
  return p != nullptr ? p->x : 0;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_VNPage_getY(JNIEnv*, jclass, jlong page) {
  auto p = pageOf(page);
  return p != nullptr ? p->y : 0;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_VNPage_getWidth(JNIEnv*, jclass, jlong page) {
  auto p = pageOf(page);
  return p != nullptr ? p->width : 0;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_VNPage_getHeight(JNIEnv*, jclass, jlong page) {
  auto p = pageOf(page);
  return p != nullptr ? p->height : 0;
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_VNPage_setX(JNIEnv*, jclass, jlong page, jint x) {
  // Changes the stored x and nothing else; layoutPage is not run, so the zoom and y stay as the
  // last layout left them.
  if (auto p = pageOf(page)) p->x = x;
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_VNPage_layout(JNIEnv*, jclass, jlong page, jint x, jint y, jfloat zoom) {
  if (auto p = pageOf(page)) layoutPage(p, x, y, zoom);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_VNPage_clips(JNIEnv* env, jclass, jlong page, jobject listener,
                                                        jboolean force) {
  auto p = pageOf(page);
  if (p == nullptr || listener == nullptr) return;
  JniViewerListener l(env, listener);
  // Any non-zero jboolean counts as true, hence the comparison with JNI_FALSE and not with
  // JNI_TRUE.
  clipsPage(p, l, force != JNI_FALSE);
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_VNPage_getVX(JNIEnv*, jclass, jlong page, jfloat pdfX) {
  auto p = pageOf(page);
  return p != nullptr ? pageViewX(p, pdfX) : 0;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_VNPage_getVY(JNIEnv*, jclass, jlong page, jfloat pdfY) {
  auto p = pageOf(page);
  return p != nullptr ? pageViewY(p, pdfY) : 0;
}

JNIEXPORT jfloat JNICALL Java_com_vexlor_pdf_VNPage_getPDFX(JNIEnv*, jclass, jlong page, jint viewX) {
  auto p = pageOf(page);
  // Goes the other way from getVX: a whole view coordinate in, a PDF coordinate out.
  return p != nullptr ? pagePdfX(p, viewX) : 0.0f;
}

JNIEXPORT jfloat JNICALL Java_com_vexlor_pdf_VNPage_getPDFY(JNIEnv*, jclass, jlong page, jint viewY) {
  auto p = pageOf(page);
  return p != nullptr ? pagePdfY(p, viewY) : 0.0f;
}

JNIEXPORT jfloat JNICALL Java_com_vexlor_pdf_VNPage_toPDFX(JNIEnv*, jclass, jlong page, jfloat vx, jfloat scroll) {
  auto p = pageOf(page);
  // Here the view position and the scroll offset arrive as two separate floats, whereas getPDFX
  // takes a single integer position.
  return p != nullptr ? pageToPdfX(p, vx, scroll) : 0.0f;
}

JNIEXPORT jfloat JNICALL Java_com_vexlor_pdf_VNPage_toPDFY(JNIEnv*, jclass, jlong page, jfloat vy, jfloat scroll) {
  auto p = pageOf(page);
  return p != nullptr ? pageToPdfY(p, vy, scroll) : 0.0f;
}

JNIEXPORT jfloat JNICALL Java_com_vexlor_pdf_VNPage_toDIBX(JNIEnv*, jclass, jlong page, jfloat pdfX) {
  auto p = pageOf(page);
  return p != nullptr ? pageToDibX(p, pdfX) : 0.0f;
}

JNIEXPORT jfloat JNICALL Java_com_vexlor_pdf_VNPage_toDIBY(JNIEnv*, jclass, jlong page, jfloat pdfY) {
  auto p = pageOf(page);
  return p != nullptr ? pageToDibY(p, pdfY) : 0.0f;
}

JNIEXPORT jfloat JNICALL Java_com_vexlor_pdf_VNPage_toPDFSize(JNIEnv*, jclass, jlong page, jfloat length) {
  auto p = pageOf(page);
  return p != nullptr ? pageToPdfSize(p, length) : 0.0f;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_VNPage_locVert(JNIEnv*, jclass, jlong page, jint v, jint gap) {
  auto p = pageOf(page);
  return p != nullptr ? pageLocateVertical(p, v, gap) : 0;
}

// Java finds these functions by their exact names, so the spelling lovHorz has to stay the same as
// in the Java class; a change on one side alone fails when the method is first called.
JNIEXPORT jint JNICALL Java_com_vexlor_pdf_VNPage_lovHorz(JNIEnv*, jclass, jlong page, jint v, jint gap) {
  auto p = pageOf(page);
  return p != nullptr ? pageLocateHorizontal(p, v, gap) : 0;
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_VNPage_invertMatrix(JNIEnv*, jclass, jlong page, jfloat scrollX,
                                                                jfloat scrollY) {
  auto p = pageOf(page);
  if (p == nullptr) return 0;
  // The nothrow form matters because a C++ exception must not pass through a JNI function into
  // Java. The matrix lives on the heap, and Java owns it through the handle.
  return toHandle(new (std::nothrow) Matrix(pageInvertMatrix(p, scrollX, scrollY)));
}

// ---- Cells ----

JNIEXPORT void JNICALL Java_com_vexlor_pdf_VNPage_renderAsync(JNIEnv* env, jclass, jlong page, jobject listener,
                                                              jint vx, jint vy, jint vw, jint vh) {
  auto p = pageOf(page);
  if (p == nullptr || listener == nullptr) return;
  JniViewerListener l(env, listener);
  // Takes no annotation flag, unlike renderSync, because drawing a cell is left to a later
  // VNCache.render call.
  renderAsync(p, l, vx, vy, vw, vh);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_VNPage_renderSync(JNIEnv* env, jclass, jlong page, jobject listener,
                                                             jint vx, jint vy, jint vw, jint vh) {
  auto p = pageOf(page);
  if (p == nullptr || listener == nullptr) return;
  JniViewerListener l(env, listener);
  // The flag is read at this point and handed down as a plain value, so one setting holds for the
  // whole call.
  renderSync(p, l, vx, vy, vw, vh, drawAnnots());
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_VNPage_zoomConfirm(JNIEnv* env, jclass, jlong page, jobject listener,
                                                              jint vx, jint vy, jint vw, jint vh) {
  auto p = pageOf(page);
  if (p == nullptr || listener == nullptr) return;
  JniViewerListener l(env, listener);
  zoomConfirm(p, l, vx, vy, vw, vh);
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_VNPage_draw(JNIEnv* env, jclass, jlong page, jobject listener, jlong bmp,
                                                        jint vx, jint vy) {
  auto p = pageOf(page);
  auto b = fromHandle<BmpLock>(bmp);
  if (p == nullptr || listener == nullptr || b == nullptr) return 0;
  JniViewerListener l(env, listener);
  // The target is a thin wrapper on the stack over the BMP lock and serves this call only; the
  // pixels stay locked afterwards, as the lock belongs to the bmp handle.
  BmpCellTarget target(b);
  // The result goes back to Java as a handle. It is what drawStep1 and drawStep2 or drawStep2Gray
  // take next, and resultDestroy ends it.
  return toHandle(drawPage(p, l, target, vx, vy));
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_VNPage_drawGray(JNIEnv* env, jclass, jlong page, jobject listener,
                                                            jobject bitmap, jint vx, jint vy) {
  auto p = pageOf(page);
  if (p == nullptr || listener == nullptr || bitmap == nullptr) return 0;
  GrayBitmapLock lock(env, bitmap);
  // Leaving here needs no unlock, since a failed lock has left nothing for the destructor to undo.
  if (!lock.ok()) return 0;
  JniViewerListener l(env, listener);
  GrayUnlock unlock(&lock);
  // The pixels may be used only until unlock is called; after that the address in lock.pixels() no
  // longer counts. If the drawing does not call it, the bitmap is unlocked when lock goes out of
  // scope.
  return toHandle(drawPageGray(p, l, lock.pixels(), unlock, vx, vy));
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_VNPage_drawStep1(JNIEnv* env, jclass, jlong page, jobject listener,
                                                                jobject canvas, jlong result) {
  auto p = pageOf(page);
  auto r = fromHandle<DrawResult>(result);
  if (p == nullptr || listener == nullptr || r == nullptr) return JNI_FALSE;
  // The canvas is not drawn on here. It travels inside the listener and comes out as the second
  // argument of the Java method Draw. Other exports leave it out, and Draw would then get null.
  JniViewerListener l(env, listener, canvas);
  return drawStep1(p, l, r) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_VNPage_drawStep2(JNIEnv*, jclass, jlong page, jlong bmp, jlong result) {
  auto p = pageOf(page);
  auto b = fromHandle<BmpLock>(bmp);
  auto r = fromHandle<DrawResult>(result);
  if (p == nullptr || b == nullptr || r == nullptr) return;
  BmpCellTarget target(b);
  // This step is given no listener, so it has no way to call back into the application; it works
  // from the page, the bitmap and the result alone.
  drawStep2(p, target, r);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_VNPage_drawStep2Gray(JNIEnv* env, jclass, jlong page, jobject bitmap,
                                                                jlong result) {
  auto p = pageOf(page);
  auto r = fromHandle<DrawResult>(result);
  if (p == nullptr || bitmap == nullptr || r == nullptr) return;
  GrayBitmapLock lock(env, bitmap);
  // The bitmap stays locked for the whole step and is released by the destructor. Unlike drawGray,
  // no early unlock is offered. If the lock fails, the step is left out without a sign to Java.
  if (lock.ok()) drawStep2Gray(p, lock.pixels(), r);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_VNPage_resultDestroy(JNIEnv*, jclass, jlong result) {
  // Ends the result and its handle, so it belongs after the last drawing step that takes that
  // handle.
  destroyDrawResult(takeHandle<DrawResult>(result));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_VNPage_endPage(JNIEnv* env, jclass, jlong page, jobject listener) {
  auto p = pageOf(page);
  if (p == nullptr || listener == nullptr) return;
  JniViewerListener l(env, listener);
  endPage(p, l);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_VNPage_finished(JNIEnv*, jclass, jlong page) {
  auto p = pageOf(page);
  // The && binds tighter than the ?:, so a missing page reads as not finished.
  return p != nullptr && pageFinished(p) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_VNPage_zoomStart(JNIEnv*, jclass, jlong page, jlong bmp, jint shift) {
  auto p = pageOf(page);
  auto b = fromHandle<BmpLock>(bmp);
  if (p == nullptr || b == nullptr) return;
  BmpCellTarget target(b);
  // Like drawStep2, this gets no listener and only reaches the bitmap behind the bmp handle, which
  // must be one made from a BmpLock.
  zoomStart(p, target, shift);
}

// ---- Block mode ----

JNIEXPORT void JNICALL Java_com_vexlor_pdf_VNPage_blkStart(JNIEnv* env, jclass, jlong page, jobject listener,
                                                           jfloat x0, jfloat y0, jfloat x1, jfloat y1) {
  auto p = pageOf(page);
  if (p == nullptr || listener == nullptr) return;
  JniViewerListener l(env, listener);
  // The viewer's block mode works in fixed point. The two points are converted here, and no float
  // goes further in.
  blkStart(p, l, floatToFixed(x0), floatToFixed(y0), floatToFixed(x1), floatToFixed(y1));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_VNPage_blkStart0(JNIEnv* env, jclass, jlong page, jobject listener,
                                                            jfloat x, jfloat y) {
  auto p = pageOf(page);
  if (p == nullptr || listener == nullptr) return;
  JniViewerListener l(env, listener);
  // Has the same argument list as blkStart2 but starts a different viewer call, so swapping the
  // two would still compile.
  blkStart0(p, l, floatToFixed(x), floatToFixed(y));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_VNPage_blkStart1(JNIEnv* env, jclass, jlong page, jobject listener) {
  auto p = pageOf(page);
  if (p == nullptr || listener == nullptr) return;
  JniViewerListener l(env, listener);
  // Takes no point, in contrast to blkStart0 and blkStart2: the viewer call has only the page and
  // the listener to go on.
  blkStart1(p, l);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_VNPage_blkStart2(JNIEnv* env, jclass, jlong page, jobject listener,
                                                            jfloat x, jfloat y) {
  auto p = pageOf(page);
  if (p == nullptr || listener == nullptr) return;
  JniViewerListener l(env, listener);
  blkStart2(p, l, floatToFixed(x), floatToFixed(y));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_VNPage_blkEnd(JNIEnv* env, jclass, jlong page, jobject listener) {
  auto p = pageOf(page);
  if (p == nullptr || listener == nullptr) return;
  JniViewerListener l(env, listener);
  blkEnd(p, l);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_VNPage_blkRendered(JNIEnv*, jclass, jlong page) {
  auto p = pageOf(page);
  // A missing page reads as not rendered, so a caller that waits for true must not go on asking
  // after the page is destroyed.
  return p != nullptr && blkRendered(p) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_VNPage_blkDraw(JNIEnv* env, jclass, jlong page, jobject listener,
                                                              jobject canvas, jfloat x0, jfloat y0, jfloat x1,
                                                              jfloat y1, jint dx, jint dy) {
  auto p = pageOf(page);
  if (p == nullptr || listener == nullptr) return JNI_FALSE;
  // As in drawStep1, the canvas rides along in the listener so that it reaches Java's Draw for the
  // blocks.
  JniViewerListener l(env, listener, canvas);
  // The two points go in as fixed point, while dx and dy are passed on as the whole numbers they
  // came as.
  return blkDraw(p, l, floatToFixed(x0), floatToFixed(y0), floatToFixed(x1), floatToFixed(y1), dx, dy) ? JNI_TRUE
                                                                                                      : JNI_FALSE;
}

}  // extern "C"
