// VNCache and VNBlock exports: the application renders cells and blocks on
// its own threads, reads a block's state and bitmap, and destroys both once
// the page has handed them over and no render of them runs.
#include "jni/binding_state.h"
#include "jni/export_viewer_host.h"
#include "jni/jni_support.h"
#include "viewer/vn_block.h"
#include "viewer/vn_cache.h"

using namespace vex;

namespace {
// Read once while a render call's arguments are built, so that render keeps one value to its end
// and a change of the flag counts from the next call.
bool drawAnnots() { return gDrawAnnots.load(std::memory_order_acquire) != 0; }
}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_vexlor_pdf_VNCache_destroy(JNIEnv*, jclass, jlong cell) {
  // The handle is taken here, not just looked up as in the render calls, because the cell it
  // stands for ends with this call.
  auto held = takeHandle<VNCache>(cell);
  destroyCell(held);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_VNCache_render(JNIEnv*, jclass, jlong cell, jboolean release) {
  if (auto c = fromHandle<VNCache>(cell)) renderCell(c, release != JNI_FALSE, drawAnnots());
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_VNCache_renderGray(JNIEnv*, jclass, jlong cell, jboolean release) {
  if (auto c = fromHandle<VNCache>(cell)) renderCellGray(c, release != JNI_FALSE, drawAnnots());
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_VNCache_getNO(JNIEnv*, jclass, jlong cell) {
  auto c = fromHandle<VNCache>(cell);
  // A lookup that yields nothing gives 0 here, whereas VNPage.getPageNo gives -1.
  return c != nullptr ? c->pageIndex : 0;
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_VNBlock_destroy(JNIEnv* env, jclass, jlong block) {
  auto b = takeHandle<VNBlock>(block);
  if (b == nullptr) return;
  // A JNIEnv belongs to one thread, so the host is a local over this call's environment and is not
  // stored with the block.
  JniBlockBitmapHost host(env);
  destroyBlock(b, host);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_VNBlock_render(JNIEnv* env, jclass, jlong block, jint mode) {
  auto b = fromHandle<VNBlock>(block);
  if (b == nullptr) return;
  JniBlockBitmapHost host(env);
  renderBlock(b, host, mode, drawAnnots());
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_VNBlock_renderGray(JNIEnv* env, jclass, jlong block, jint mode) {
  auto b = fromHandle<VNBlock>(block);
  if (b == nullptr) return;
  JniBlockBitmapHost host(env);
  renderBlockGray(b, host, mode, drawAnnots());
}

JNIEXPORT jobject JNICALL Java_com_vexlor_pdf_VNBlock_bmp(JNIEnv* env, jclass, jlong block) {
  auto b = fromHandle<VNBlock>(block);
  // A block that reads 2 has its bitmap in place.
  if (b == nullptr || b->status.load(std::memory_order_acquire) != BLOCK_DONE) return nullptr;
  // The bitmap is read after the status. In the other order a null read early could be paired with
  // a status that turned to done in between.
  jobject kept = static_cast<jobject>(b->bitmap.load(std::memory_order_acquire));
  if (kept == nullptr) return nullptr;
  // Java gets a local reference of its own. The global one stays with the block, and its deletion
  // when the block is destroyed does not pull the object away from the Java caller.
  jobject local = env->NewLocalRef(kept);
  if (javaFailed(env)) return nullptr;
  return local;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_VNBlock_getSta(JNIEnv*, jclass, jlong block) {
  auto b = fromHandle<VNBlock>(block);
  // The status is atomic because the application may ask for it on one thread while another
  // renders the block.
  return b != nullptr ? b->status.load(std::memory_order_acquire) : 0;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_VNBlock_getPageNO(JNIEnv*, jclass, jlong block) {
  auto b = fromHandle<VNBlock>(block);
  return b != nullptr ? b->pageIndex : 0;
}

}  // extern "C"
