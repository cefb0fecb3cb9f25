/*
 * Carries the viewer's calls to Java objects and to the pixels of Android bitmaps. A listener call
 * wraps the cell or block in a handle, finds the Java method by name and calls it. A block's
 * bitmap starts as a local reference from newBitmap, is locked, drawn and unlocked, and then
 * either becomes a global reference in keep or is recycled in discard; discardKept and
 * releaseObject end the global ones. The cell targets draw into pixels that their creator has
 * locked. The handleOwner overloads name the document whose close ends a handle.
 */
#include "jni/export_viewer_host.h"

#include "jni/jni_support.h"
#include "jni/pixel_surface.h"
#include "raster/raster32.h"
#include "viewer/vn_block.h"
#include "viewer/vn_cache.h"
#include "viewer/vn_page.h"

namespace vex {

namespace {

// Calls a method of the object's class by name: the method ID, or null (an
// exception from the lookup cleared). The class reference is the caller's
// to delete.
jmethodID lookUp(JNIEnv* env, jobject object, jclass* cls, const char* name, const char* signature) {
  *cls = env->GetObjectClass(object);
  if (*cls == nullptr || javaFailed(env)) return nullptr;
  jmethodID id = env->GetMethodID(*cls, name, signature);
  if (id == nullptr || javaFailed(env)) return nullptr;
  return id;
}

void recycle(JNIEnv* env, jobject bitmap) {
  jclass cls = nullptr;
  if (jmethodID id = lookUp(env, bitmap, &cls, "recycle", "()V")) {
    env->CallVoidMethod(bitmap, id);
    // The answer is not needed. The call is there to clear an exception thrown by recycle, as most
    // JNI functions must not be called while one is pending.
    javaFailed(env);
  }
  if (cls != nullptr) env->DeleteLocalRef(cls);
}

}  // namespace

// The viewer's objects read their document: its close ends their handles.
const void* handleOwner(const VNPage* page) { return page->document; }
const void* handleOwner(const VNCache* cell) { return cell->document; }
const void* handleOwner(const VNBlock* block) { return block->document; }

void JniViewerListener::callWithHandle(const char* name, jlong handle) {
  if (env_ == nullptr || listener_ == nullptr) return;
  jclass cls = nullptr;
  if (jmethodID id = lookUp(env_, listener_, &cls, name, "(J)V")) {
    env_->CallVoidMethod(listener_, id, handle);
    javaFailed(env_);
  }
  // Local references last until the native call returns to Java, and one walk may come through
  // here for many cells, so the class reference is freed each time.
  if (cls != nullptr) env_->DeleteLocalRef(cls);
}

// Cells and blocks reach Java here (their handles end with their document).
// One handed back after its document closed (by the viewer page's destroy)
// gets a handle for its destroy only.
void JniViewerListener::render(VNCache* cell) { callWithHandle("Render", toHandle(cell)); }
void JniViewerListener::dealloc(VNCache* cell) {
  callWithHandle("Dealloc", cell->document != nullptr ? toHandle(cell) : toClosableHandle(cell));
}
void JniViewerListener::blockRender(VNBlock* block) { callWithHandle("BlkRender", toHandle(block)); }
void JniViewerListener::blockDealloc(VNBlock* block) {
  callWithHandle("BlkDealloc", block->document != nullptr ? toHandle(block) : toClosableHandle(block));
}

bool JniViewerListener::draw(VNBlock* block, const int32_t src[4], const int32_t dst[4]) {
  if (env_ == nullptr || listener_ == nullptr) return false;
  jclass cls = nullptr;
  bool drew = false;
  // The signature must match the Java method exactly: the block's handle as a long, the canvas,
  // eight ints (the four of src, then the four of dst) and a boolean result.
  if (jmethodID id = lookUp(env_, listener_, &cls, "Draw", "(JLandroid/graphics/Canvas;IIIIIIII)Z")) {
    const jboolean r = env_->CallBooleanMethod(listener_, id, toHandle(block),
                                               canvas_, src[0], src[1], src[2], src[3], dst[0], dst[1], dst[2], dst[3]);
    // The exception test comes first because the returned value means nothing after a throw.
    // Java's answer counts only when Draw ran to its end.
    drew = !javaFailed(env_) && r != JNI_FALSE;
  }
  if (cls != nullptr) env_->DeleteLocalRef(cls);
  return drew;
}

// Returns a local reference, good only on this thread and within the current native call. The
// caller ends it with either keep or discard.
void* JniBlockBitmapHost::newBitmap(int32_t w, int32_t h, void* config) {
  jclass cls = env_->FindClass("android/graphics/Bitmap");
  if (cls == nullptr || javaFailed(env_)) return nullptr;
  jobject bitmap = nullptr;
  jmethodID id =
      env_->GetStaticMethodID(cls, "createBitmap", "(IILandroid/graphics/Bitmap$Config;)Landroid/graphics/Bitmap;");
  if (id != nullptr && !javaFailed(env_)) {
    bitmap = env_->CallStaticObjectMethod(cls, id, w, h, static_cast<jobject>(config));
    // createBitmap throws for a width or height of zero or less, among other causes, and what the
    // call returned is then not a usable reference.
    if (javaFailed(env_)) bitmap = nullptr;
  } else {
    javaFailed(env_);
  }
  env_->DeleteLocalRef(cls);
  return bitmap;
}

std::unique_ptr<Raster32> JniBlockBitmapHost::lockColour(void* bitmap) {
  // colour_ describes one lock at a time and unlockColour reads it again, so a second bitmap must
  // not be locked before the first is unlocked.
  if (!lockBitmap(env_, static_cast<jobject>(bitmap), &colour_)) return nullptr;
  std::unique_ptr<Raster32> raster = rasterFromBmp(colour_);
  // Without a raster the caller gets null and will not call unlockColour, so the lock is undone
  // here.
  if (!raster) unlockBitmap(env_, static_cast<jobject>(bitmap));
  return raster;
}

void JniBlockBitmapHost::unlockColour(void* bitmap, const Raster32& raster, bool pack) {
  // Packing writes through the locked pixels, so it has to come before the unlock. With pack false
  // this step is left out.
  if (pack) packRaster(colour_, raster);
  unlockBitmap(env_, static_cast<jobject>(bitmap));
}

bool JniBlockBitmapHost::lockGray(void* bitmap, GrayPixels* out) {
  return lockGrayBitmap(env_, static_cast<jobject>(bitmap), &out->pixels, &out->width, &out->height, &out->stride);
}

void JniBlockBitmapHost::unlockGray(void* bitmap) { unlockBitmap(env_, static_cast<jobject>(bitmap)); }

void JniBlockBitmapHost::discard(void* bitmap) {
  if (bitmap == nullptr) return;
  // The reference is needed for the Java call, so recycling comes before its deletion.
  recycle(env_, static_cast<jobject>(bitmap));
  env_->DeleteLocalRef(static_cast<jobject>(bitmap));
}

void* JniBlockBitmapHost::keep(void* bitmap) {
  // Uses up the local reference on both paths, so the caller may go on only with the pointer
  // returned. The global reference is what lets the bitmap outlive this native call and be used
  // from other threads.
  jobject kept = env_->NewGlobalRef(static_cast<jobject>(bitmap));
  if (kept == nullptr) {
    javaFailed(env_);
    discard(bitmap);
    return nullptr;
  }
  env_->DeleteLocalRef(static_cast<jobject>(bitmap));
  return kept;
}

void JniBlockBitmapHost::discardKept(void* kept) {
  if (kept == nullptr) return;
  // Recycling ends the bitmap for Java code too if it still holds the object; releaseObject is the
  // way to drop only the reference.
  recycle(env_, static_cast<jobject>(kept));
  env_->DeleteGlobalRef(static_cast<jobject>(kept));
}

void JniBlockBitmapHost::releaseObject(void* kept) {
  if (kept != nullptr) env_->DeleteGlobalRef(static_cast<jobject>(kept));
}

namespace {
// The surface borrows the raster's pixels and must not outlive it.
PixelSurface surfaceOf(const Raster32& r) { return {r.pixels, r.width, r.height, r.stride, PIXEL_RGBA_8888}; }
}  // namespace

void BmpCellTarget::copy(const Raster32& cell, int32_t x, int32_t y) {
  if (bmp_->pixels != nullptr && cell.pixels != nullptr) copySurface(surfaceOf(cell), bmp_->surface(), x, y);
}

void BmpCellTarget::copyScaled(const Raster32& cell, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (bmp_->pixels == nullptr || cell.pixels == nullptr || w <= 0 || h <= 0) return;
  // The scaler draws into a Raster32, so the locked bitmap is brought into that form first and
  // packed back into its own format afterwards.
  std::unique_ptr<Raster32> target = rasterFromBmp(*bmp_);
  if (!target) return;
  // The edges are left, top, right and bottom: x = 10 and w = 20 give 10 to 30, in fixed point.
  // The sums use the wrapping add, so large values do not run into signed overflow.
  const FixedRect rect{fixedFromInt(x), fixedFromInt(y), fixedWrapAdd(fixedFromInt(x), fixedFromInt(w)),
                       fixedWrapAdd(fixedFromInt(y), fixedFromInt(h))};
  Raster32::drawScaledThreaded(&cell, rect, target.get());
  packRaster(*bmp_, *target);
}

void BmpCellTarget::fillWhite(int32_t x, int32_t y, int32_t w, int32_t h) {
  // All four bytes are 0xFF, which is opaque white in whatever order the channels lie.
  if (bmp_->pixels != nullptr) fillSurfaceRect(bmp_->surface(), 0xFFFFFFFFu, x, y, w, h, 1);
}

GrayBitmapLock::GrayBitmapLock(JNIEnv* env, jobject bitmap) : env_(env), bitmap_(bitmap) {
  if (bitmap != nullptr) {
    // For a null bitmap or a failed lock locked_ stays false, so callers test ok() before they
    // touch pixels().
    locked_ = lockGrayBitmap(env, bitmap, &pixels_.pixels, &pixels_.width, &pixels_.height, &pixels_.stride);
  }
}

void GrayBitmapLock::unlock() {
  if (locked_) unlockBitmap(env_, bitmap_);
  // Clearing the flag makes a second call do nothing, which matters when a lock given up early
  // meets the destructor.
  locked_ = false;
}

}  // namespace vex
