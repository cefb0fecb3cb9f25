// Page exports that move annotations as data or by reference: exportAnnot
// (the dictionary as PDF object text), importAnnot (that text made into an
// annotation of this page; refused on a read-only document), addAnnot and
// addAnnot2 (an annotation object of the document inserted into Annots;
// also on a read-only document, where the change stays in memory unless a
// save is allowed).
#include "annots/pdf_annot.h"
#include "api/adv_objects_api.h"
#include "api/doc_handle.h"
#include "api/page_annot_transfer_api.h"
#include "api/page_handle.h"
#include "base/io_stream.h"
#include "jni/annot_handle.h"
#include "jni/jni_support.h"

using namespace vex;

namespace {

// The page handle with its page (its annotation list loaded), or null.
HandleUse<PageHandle> pageOf(jlong page) {
  auto p = annotPage(page);
  if (p != nullptr && (p->doc == nullptr || p->page == nullptr)) return {};
  return p;
}

}  // namespace

extern "C" {

JNIEXPORT jbyteArray JNICALL Java_com_vexlor_pdf_Page_exportAnnot(JNIEnv* env, jclass, jlong page, jlong annot) {
  auto p = pageOf(page);
  if (p == nullptr || annot == 0) return nullptr;
  PageHandle* owner = nullptr;
  auto a = annotFromHandle(p, annot, &owner);
  if (a == nullptr) return nullptr;
  GrowableMemoryStream out;
  if (apiExportAnnot(owner->doc, owner->page, static_cast<PdfAnnot*>(a.get()), &out) == 0) return nullptr;
  if (out.end > static_cast<uint32_t>(INT32_MAX)) return nullptr;
  return newByteArray(env, out.data, static_cast<jsize>(out.end));
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_importAnnot(JNIEnv* env, jclass, jlong page, jfloatArray rect,
                                                                jbyteArray data) {
  auto p = pageOf(page);
  if (p == nullptr || p->doc->writable == 0 || rect == nullptr || data == nullptr) return JNI_FALSE;
  float v[4];
  if (!readFloats(env, rect, v, 4)) return JNI_FALSE;
  const FixedRect r = {floatToFixed(v[0]), floatToFixed(v[1]), floatToFixed(v[2]), floatToFixed(v[3])};
  const jsize count = env->GetArrayLength(data);
  if (count < 2) return JNI_FALSE;
  MemBlock<uint8_t> bytes;
  if (!bytes.allocate(static_cast<size_t>(count)) || !readBytes(env, data, bytes.get(), count)) return JNI_FALSE;
  // The stream borrows the copy and reads only its count bytes.
  MemoryStream in(bytes.get(), count);
  return apiImportAnnot(p->doc, p->page, &in, r) != 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnot(JNIEnv*, jclass, jlong page, jlong ref) {
  auto p = pageOf(page);
  if (p == nullptr || ref == 0) return JNI_FALSE;
  return apiAddAnnot(p->doc, p->page, refNumber(ref), refGeneration(ref)) != 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnot2(JNIEnv*, jclass, jlong page, jlong ref, jint index) {
  auto p = pageOf(page);
  if (p == nullptr || ref == 0) return JNI_FALSE;
  return apiAddAnnot2(p->doc, p->page, refNumber(ref), refGeneration(ref), index) != 0 ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
