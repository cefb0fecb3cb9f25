// Page exports: page handles (get, close) and rendering into a DIB, an
// Android bitmap of three formats, an 8-bit gray bitmap or a Java int array,
// with preparation, cancellation from another thread and the finished test;
// and the thumbnails (the page's embedded /Thumb image, or the page itself
// scaled to fit for Page.renderThumb).
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "api/doc_handle.h"
#include "api/named_resource.h"
#include "api/page_devices.h"
#include "api/page_handle.h"
#include "document/pages/pdf_page.h"
#include "jni/binding_state.h"
#include "jni/bmp_lock.h"
#include "jni/dib_buffer.h"
#include "jni/jni_support.h"
#include "jni/page_release.h"
#include "raster/bitmap_device.h"
#include "raster/raster16.h"
#include "render/draw/page_raster.h"

using namespace vex;

namespace {

bool cancelled(const PageHandle* p) { return (p->status.load(std::memory_order_acquire) & RENDER_CANCELLED) != 0; }

void ensureContent(PageHandle* p) {
  if (p->contentLoaded == 0) p->contentLoaded = loadPageContent(p->doc, p->page, &p->status);
}

FixedRect clipBox(int32_t w, int32_t h) { return {0, 0, fixedFromInt(w), fixedFromInt(h)}; }

// Exchanges bytes 0 and 2 of every pixel of the rectangle, clamped to the raster.
void swapRedBlue(Raster32& r, const int32_t rect[4]) {
  const int32_t x0 = rect[0] < 0 ? 0 : rect[0], y0 = rect[1] < 0 ? 0 : rect[1];
  const int32_t x1 = rect[2] > r.width ? r.width : rect[2], y1 = rect[3] > r.height ? r.height : rect[3];
  for (int32_t y = y0; y < y1; y++) {
    uint8_t* px = r.rowAt(y) + 4 * static_cast<int64_t>(x0);
    for (int32_t x = x0; x < x1; x++, px += 4) {
      const uint8_t t = px[0];
      px[0] = px[2];
      px[2] = t;
    }
  }
}

// A Java int array of width x height pixels copied into an owned raster
// (and back). The engine calls into Java while it renders (document
// streams, the font delegate), which a critical array region would forbid,
// so the pixels travel by copy.
class IntArrayPixels {
 public:
  IntArrayPixels(JNIEnv* env, jintArray array, jint w, jint h) : env_(env), array_(array) {
    if (array == nullptr || w <= 0 || h <= 0) return;
    const jsize len = env->GetArrayLength(array);
    if (javaFailed(env) || static_cast<int64_t>(w) * h != len || 4 * static_cast<int64_t>(w) > INT32_MAX) return;
    if (!raster_.init(w, h)) return;
    env->GetIntArrayRegion(array, 0, len, reinterpret_cast<jint*>(raster_.pixels));
    ok_ = !javaFailed(env);
  }
  bool ok() const { return ok_; }
  Raster32& raster() { return raster_; }
  void writeBack() {
    env_->SetIntArrayRegion(array_, 0, raster_.width * raster_.height, reinterpret_cast<const jint*>(raster_.pixels));
    javaFailed(env_);
  }

 private:
  JNIEnv* env_;
  jintArray array_;
  Raster32 raster_;
  bool ok_ = false;
};

// Renders the page over the raster's content; true when the replay completed.
bool renderOver(PageHandle* p, Raster32* target, const Matrix& m, int32_t mode, bool progressive) {
  BitmapDevice bitmap(target);
  if (!progressive) bitmap.flags |= BitmapDeviceBase::kHold;
  std::unique_ptr<RenderDeviceBase> device = newRgbaPageDevice(&bitmap, mode, clipBox(target->width, target->height));
  if (!device) return false;
  ensureContent(p);
  if (cancelled(p)) return false;
  return renderPage(p->doc, p->page, device.get(), m, gDrawAnnots.load(std::memory_order_acquire) != 0,
                    &p->status) == 0;
}

// The page scaled to fit the target, centred and upright, on a white
// rectangle; annotations always drawn. False when this build cannot render.
bool renderFittedPage(PageHandle* p, Raster32* target) {
  if (p->page == nullptr || !pageRenderAvailable()) return false;
  const int32_t loaded = loadPageContent(p->doc, p->page, &p->status);
  const FixedRect box = p->page->displayedBox();
  const Fixed26 w = fixedWrapSub(box.x1, box.x0), h = fixedWrapSub(box.y1, box.y0);
  const Fixed26 W = fixedFromInt(target->width), H = fixedFromInt(target->height);
  const Fixed26 sx = fixedDiv(W, w), sy = fixedDiv(H, h);
  const Fixed26 s = sx < sy ? sx : sy;
  const Fixed26 ws = fixedMul(w, s), hs = fixedMul(h, s);
  const Fixed26 tx = fixedShiftRight(fixedWrapSub(W, ws), 1), ty = fixedShiftRight(fixedWrapAdd(H, hs), 1);
  const Matrix m{s, 0, 0, fixedWrapNeg(s), tx, ty};
  auto ceilPx = [](Fixed26 v) { return fixedShiftRight(fixedWrapAdd(v, FIXED26_ONE - 1), 26); };
  int64_t x0 = fixedShiftRight(tx, 26), x1 = x0 + ceilPx(ws);
  int64_t y1 = ceilPx(ty), y0 = y1 - ceilPx(hs);
  x0 = x0 < 0 ? 0 : x0, y0 = y0 < 0 ? 0 : y0;
  x1 = x1 > target->width ? target->width : x1, y1 = y1 > target->height ? target->height : y1;
  for (int64_t y = y0; y < y1; y++) std::memset(target->rowAt(static_cast<int32_t>(y)) + 4 * x0, 0xFF, static_cast<size_t>(4 * (x1 - x0)));
  bool drew = false;
  {
    BitmapDevice bitmap(target);
    std::unique_ptr<RenderDeviceBase> device = newRgbaPageDevice(&bitmap, 1, clipBox(target->width, target->height));
    if (device) {
      // Drawn whether or not the replay completes (a cancel shows what was
      // drawn so far).
      renderPage(p->doc, p->page, device.get(), m, true, &p->status);
      drew = true;
    }
  }
  if (loaded != 0) releasePageContent(p->doc, p->page);
  return drew;
}

}  // namespace

namespace vex {

const void* handleOwner(const PageHandle* page) { return page->doc; }

void dropPageRecords(PageHandle* p) {
  // The resources and annotations handed out through this page go with it.
  orphanOwnedHandles(p, nullptr, nullptr);
  apiDropNamedResources(p->doc, p);
  // The characters and the reflow layout point at the document's fonts and
  // images: they go while the document is still there.
  p->textObjs.reset();
  p->reflower.reset();
  p->textExtracted = 0;
}

void releasePageHandle(PageHandle* p) {
  if (p->doc == nullptr) return;
  dropPageRecords(p);
  if (p->contentLoaded != 0) releasePageContent(p->doc, p->page);
  p->contentLoaded = 0;
  p->doc->releasePage(p->page);
  p->page = nullptr;
  p->doc = nullptr;
}

}  // namespace vex

extern "C" {

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_getPage(JNIEnv*, jclass, jlong doc, jint index) {
  auto d = fromHandle<DocHandle>(doc);
  if (d == nullptr || index < 0) return 0;
  return toHandle(newPageHandle(d, d->getPage(index), index));
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_getPage0(JNIEnv*, jclass, jlong doc) {
  auto d = fromHandle<DocHandle>(doc);
  if (d == nullptr) return 0;
  return toHandle(newPageHandle(d, d->getFirstPage(), 0));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Page_close(JNIEnv*, jclass, jlong page) {
  // After its document's close the page held nothing of it any more.
  bool orphan = false;
  auto p = takeHandle<PageHandle>(page, &orphan);
  if (p == nullptr) return;
  // No call with the handle begins from now on; the ones other threads run
  // (a render, objsStart, an annotation read) are asked to stop and end
  // before what they use goes.
  p->status.fetch_or(RENDER_CANCELLED, std::memory_order_acq_rel);
  awaitOthersDone(p);
  if (!orphan && p->doc != nullptr) {
    std::lock_guard<std::recursive_mutex> annots(p->doc->annotsLock);
    releasePageHandle(p);
  } else {
    releasePageHandle(p);
  }
  delete p;
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Page_renderPrepare(JNIEnv*, jclass, jlong page, jlong dib) {
  if (auto d = fromHandle<DibBuffer>(dib)) {
    std::memset(d->pixels(), 0xFF, static_cast<size_t>(4 * static_cast<int64_t>(d->width) * d->height));
  }
  if (auto p = fromHandle<PageHandle>(page)) p->status.store(0, std::memory_order_release);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_render(JNIEnv*, jclass, jlong page, jlong dib, jlong matrix,
                                                           jint mode) {
  auto p = fromHandle<PageHandle>(page);
  auto d = fromHandle<DibBuffer>(dib);
  auto m = fromHandle<Matrix>(matrix);
  if (p == nullptr || d == nullptr || m == nullptr || cancelled(p) || !pageRenderAvailable()) return JNI_FALSE;
  Raster32View view(d->pixels(), d->width, d->height, 4 * d->width);
  BitmapDevice bitmap(&view, 0xFFFFFFFFu);
  std::memset(d->pixels(), 0xFF, static_cast<size_t>(4 * static_cast<int64_t>(d->width) * d->height));
  std::unique_ptr<RenderDeviceBase> device = newRgbaPageDevice(&bitmap, mode, clipBox(d->width, d->height));
  if (!device) return JNI_FALSE;
  ensureContent(p);
  const int32_t r = renderPage(p->doc, p->page, device.get(), *m, gDrawAnnots.load(std::memory_order_acquire) != 0,
                               &p->status);
  return r == 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_renderToBmp(JNIEnv* env, jclass, jlong page, jobject bmp,
                                                                jlong matrix, jint mode) {
  auto p = fromHandle<PageHandle>(page);
  auto m = fromHandle<Matrix>(matrix);
  if (p == nullptr || m == nullptr || bmp == nullptr || cancelled(p) || !pageRenderAvailable()) return JNI_FALSE;
  BmpLock lock;
  if (!lockBitmap(env, bmp, &lock)) return JNI_FALSE;
  bool done = false;
  if (!cancelled(p)) {
    if (std::unique_ptr<Raster32> raster = rasterFromBmp(lock)) {
      done = renderOver(p, raster.get(), *m, mode, false);
      packRaster(lock, *raster);
    }
  }
  unlockBitmap(env, bmp);
  return done ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_renderToGray(JNIEnv* env, jclass, jlong page, jobject bmp,
                                                                 jlong matrix, jint mode) {
  auto p = fromHandle<PageHandle>(page);
  auto m = fromHandle<Matrix>(matrix);
  if (p == nullptr || m == nullptr || bmp == nullptr || cancelled(p) || !pageRenderAvailable()) return JNI_FALSE;
  uint8_t* pixels = nullptr;
  int32_t w = 0, h = 0, stride = 0;
  if (!lockGrayBitmap(env, bmp, &pixels, &w, &h, &stride)) return JNI_FALSE;
  bool done = false;
  Raster16 gray;
  // Drawn over nothing and laid on white afterwards, as the command-line and
  // colour renderings do: a blend mode or a non-isolated group meets a
  // transparent backdrop, not the paper.
  if (gray.initZeroed(w, h) && !cancelled(p)) {
    std::unique_ptr<RenderDeviceBase> device = newGrayPageDevice(&gray, mode, clipBox(w, h));
    if (device) {
      ensureContent(p);
      if (!cancelled(p)) {
        done = renderPage(p->doc, p->page, device.get(), *m, gDrawAnnots.load(std::memory_order_acquire) != 0,
                          &p->status) == 0;
      }
    }
  }
  // Only a completed render reaches the bitmap.
  if (done) layGrayOnWhite(gray);
  for (int32_t y = 0; done && y < h; y++) {
    const uint8_t* src = gray.rowAt(y);
    uint8_t* dst = pixels + static_cast<int64_t>(y) * stride;
    for (int32_t x = 0; x < w; x++) dst[x] = src[2 * x];
  }
  unlockBitmap(env, bmp);
  return done ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_renderToBuf(JNIEnv* env, jclass, jlong page, jintArray pixels,
                                                                jint width, jint height, jlong matrix, jint mode) {
  auto p = fromHandle<PageHandle>(page);
  auto m = fromHandle<Matrix>(matrix);
  if (p == nullptr || m == nullptr || pixels == nullptr || width <= 0 || height <= 0 || cancelled(p) ||
      !pageRenderAvailable()) {
    return JNI_FALSE;
  }
  IntArrayPixels buffer(env, pixels, width, height);
  if (!buffer.ok()) return JNI_FALSE;
  const bool done = renderOver(p, &buffer.raster(), *m, mode, true);
  buffer.writeBack();
  return done ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Page_renderCancel(JNIEnv*, jclass, jlong page) {
  auto p = fromHandle<PageHandle>(page);
  if (p == nullptr) return;
  int32_t idle = 0;
  p->status.compare_exchange_strong(idle, RENDER_CANCELLED, std::memory_order_acq_rel);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_renderIsFinished(JNIEnv*, jclass, jlong page) {
  auto p = fromHandle<PageHandle>(page);
  if (p == nullptr) return JNI_TRUE;
  return (p->status.load(std::memory_order_acquire) & RENDER_FINISHED) != 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_renderThumbToDIB(JNIEnv*, jclass, jlong page, jlong dib) {
  auto p = fromHandle<PageHandle>(page);
  auto d = fromHandle<DibBuffer>(dib);
  if (p == nullptr || d == nullptr) return JNI_FALSE;
  Raster32View view(d->pixels(), d->width, d->height, 4 * d->width);
  int32_t rect[4];
  if (renderPageThumb(p->doc, p->page, &view, rect) == 0) return JNI_FALSE;
  swapRedBlue(view, rect);
  return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_renderThumbToBuf(JNIEnv* env, jclass, jlong page,
                                                                     jintArray pixels, jint width, jint height) {
  auto p = fromHandle<PageHandle>(page);
  if (p == nullptr) return JNI_FALSE;
  IntArrayPixels buffer(env, pixels, width, height);
  if (!buffer.ok()) return JNI_FALSE;
  int32_t rect[4];
  if (renderPageThumb(p->doc, p->page, &buffer.raster(), rect) == 0) return JNI_FALSE;
  swapRedBlue(buffer.raster(), rect);
  buffer.writeBack();
  return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_renderThumb(JNIEnv* env, jclass, jlong page, jobject bmp) {
  auto p = fromHandle<PageHandle>(page);
  if (p == nullptr || bmp == nullptr) return JNI_FALSE;
  BmpLock lock;
  if (!lockBitmap(env, bmp, &lock)) return JNI_FALSE;
  bool drawn = false;
  if (std::unique_ptr<Raster32> raster = rasterFromBmp(lock)) {
    int32_t rect[4];
    if (renderPageThumb(p->doc, p->page, raster.get(), rect) != 0) {
      swapRedBlue(*raster, rect);
      drawn = true;
    } else {
      drawn = renderFittedPage(p, raster.get());
    }
    if (drawn) packRaster(lock, *raster);
  }
  unlockBitmap(env, bmp);
  return drawn ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
