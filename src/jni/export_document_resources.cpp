// Document exports creating what new content draws with: graphics states,
// images (bitmaps, JPEG and JPEG 2000 files and bytes), forms with their own
// resources, content and transparency group, and the font metrics of CID
// fonts. A graphics state or image is handed out as a record of the
// document that made it, and every call checks it against the document (and
// its kind) as it checks fonts and forms.
#include <memory>
#include <new>

#include "api/content_builder.h"
#include "api/doc_handle.h"
#include "api/form_resources_api.h"
#include "base/mem_block.h"
#include "document/pages/form_xobject.h"
#include "fonts/layout/page_content.h"
#include "fonts/pdf_font.h"
#include "jni/bmp_lock.h"
#include "jni/jni_support.h"

using namespace vex;

namespace {

// The document when it may be changed; null otherwise.
HandleUse<DocHandle> writableDoc(jlong doc) {
  auto d = fromHandle<DocHandle>(doc);
  if (d != nullptr && d->writable == 0) return {};
  return d;
}

// The handle of a graphics state or image the document just made, or 0
// when no object was made.
jlong madeHandle(DocHandle* d, MadeKind kind, int32_t objNum) { return toHandle(apiRecordMade(d, kind, objNum), d); }

// The made object of `kind` behind a handle of this document; null for 0,
// another kind or another document's.
HandleUse<MadeObject> madeOf(jlong handle, DocHandle* d, MadeKind kind) {
  auto m = fromHandleOf<MadeObject>(handle, d);
  if (m == nullptr || m->kind != kind) return {};
  return m;
}

// The document and object number a graphics-state setter works on; false
// for a 0 document, or a graphics state that is none of the document's.
bool gstateArgs(jlong doc, jlong gstate, HandleUse<DocHandle>* d, int32_t* obj) {
  *d = fromHandle<DocHandle>(doc);
  auto g = madeOf(gstate, *d, MadeKind::GState);
  *obj = g != nullptr ? g->ref.objNum : 0;
  return *d != nullptr && *obj != 0;
}

// Locks the bitmap, hands its 32-bit raster to make, unlocks: the object
// number, or 0 for A_8 bitmaps, short strides and failed locks.
template <typename Make>
jlong imageFromBitmap(JNIEnv* env, DocHandle* d, jobject bmp, Make make) {
  if (bmp == nullptr) return 0;
  BmpLock lock;
  if (!lockBitmap(env, bmp, &lock)) return 0;
  int32_t objNum = 0;
  if (lock.width > 0 && lock.height > 0) {
    if (std::unique_ptr<Raster32> raster = rasterFromBmp(lock)) objNum = make(raster.get());
  }
  unlockBitmap(env, bmp);
  return madeHandle(d, MadeKind::Image, objNum);
}

}  // namespace

extern "C" {

JNIEXPORT jfloat JNICALL Java_com_vexlor_pdf_Document_getFontAscent(JNIEnv*, jclass, jlong doc, jlong font) {
  auto d = fromHandle<DocHandle>(doc);
  auto held = fromHandleOf<PdfFont>(font, d);
  return fixedToJFloat(DocHandle::getFontAscent(held));
}

JNIEXPORT jfloat JNICALL Java_com_vexlor_pdf_Document_getFontDescent(JNIEnv*, jclass, jlong doc, jlong font) {
  auto d = fromHandle<DocHandle>(doc);
  auto held = fromHandleOf<PdfFont>(font, d);
  return fixedToJFloat(DocHandle::getFontDescent(held));
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_newGState(JNIEnv*, jclass, jlong doc) {
  auto d = writableDoc(doc);
  return d != nullptr ? madeHandle(d, MadeKind::GState, d->newGState()) : 0;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_setGStateStrokeAlpha(JNIEnv*, jclass, jlong doc,
                                                                            jlong gstate, jint alpha) {
  HandleUse<DocHandle> d;
  int32_t obj;
  if (!gstateArgs(doc, gstate, &d, &obj)) return JNI_FALSE;
  return d->setGStateStrokeAlpha(obj, alpha) == 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_setGStateFillAlpha(JNIEnv*, jclass, jlong doc, jlong gstate,
                                                                          jint alpha) {
  HandleUse<DocHandle> d;
  int32_t obj;
  if (!gstateArgs(doc, gstate, &d, &obj)) return JNI_FALSE;
  return d->setGStateFillAlpha(obj, alpha) == 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_setGStateStrokeDash(JNIEnv* env, jclass, jlong doc,
                                                                           jlong gstate, jfloatArray dash,
                                                                           jfloat phase) {
  HandleUse<DocHandle> d;
  int32_t obj;
  if (!gstateArgs(doc, gstate, &d, &obj)) return JNI_FALSE;
  MemBlock<float> values;
  jsize n = 0;
  if (dash != nullptr) {
    n = env->GetArrayLength(dash);
    if (javaFailed(env) || n < 0 || n > 1024) return JNI_FALSE;
    if (n > 0 && (!values.allocate(static_cast<size_t>(n)) || !readFloats(env, dash, values.get(), n)))
      return JNI_FALSE;
  }
  return d->setGStateStrokeDash(obj, values.get(), n, phase) == 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_setGStateBlendMode(JNIEnv*, jclass, jlong doc, jlong gstate,
                                                                          jint mode) {
  HandleUse<DocHandle> d;
  int32_t obj;
  if (!gstateArgs(doc, gstate, &d, &obj)) return JNI_FALSE;
  return d->setGStateBlendMode(obj, mode) == 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_newForm(JNIEnv*, jclass, jlong doc) {
  auto d = writableDoc(doc);
  return d != nullptr ? toHandle(d->newForm(), d) : 0;
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_addFormResFont(JNIEnv*, jclass, jlong doc, jlong form,
                                                                   jlong font) {
  auto d = writableDoc(doc);
  auto f = fromHandleOf<FormXObject>(form, d);
  auto fontOf = fromHandleOf<PdfFont>(font, d);
  return toHandle(apiAddFormResFont(d, f, fontOf), f);
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_addFormResImage(JNIEnv*, jclass, jlong doc, jlong form,
                                                                    jlong image) {
  auto d = writableDoc(doc);
  auto f = fromHandleOf<FormXObject>(form, d);
  auto held = madeOf(image, d, MadeKind::Image);
  return toHandle(apiAddFormResImage(d, f, held), f);
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_addFormResGState(JNIEnv*, jclass, jlong doc, jlong form,
                                                                     jlong gstate) {
  auto d = writableDoc(doc);
  auto f = fromHandleOf<FormXObject>(form, d);
  auto held = madeOf(gstate, d, MadeKind::GState);
  return toHandle(apiAddFormResGState(d, f, held), f);
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_addFormResForm(JNIEnv*, jclass, jlong doc, jlong form,
                                                                   jlong sub) {
  auto d = writableDoc(doc);
  auto f = fromHandleOf<FormXObject>(form, d);
  auto inner = fromHandleOf<FormXObject>(sub, d);
  return toHandle(apiAddFormResForm(d, f, inner), f);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Document_setFormContent(JNIEnv*, jclass, jlong doc, jlong form, jfloat x,
                                                                  jfloat y, jfloat w, jfloat h, jlong content) {
  const FixedRect box{floatToFixed(x), floatToFixed(y), floatToFixed(x + w), floatToFixed(y + h)};
  auto d = writableDoc(doc);
  auto f = fromHandleOf<FormXObject>(form, d);
  (void)apiSetFormContent(d, f, box, fromHandle<ContentBuilder>(content));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Document_setFormTransparency(JNIEnv*, jclass, jlong doc, jlong form,
                                                                       jboolean isolated, jboolean knockout) {
  auto d = writableDoc(doc);
  auto f = fromHandleOf<FormXObject>(form, d);
  (void)apiSetFormTransparency(d, f, isolated != 0, knockout != 0);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Document_freeForm(JNIEnv*, jclass, jlong doc, jlong form) {
  // Only the document that made the form frees it.
  auto d = writableDoc(doc);
  if (fromHandleOf<FormXObject>(form, d) == nullptr) return;
  auto f = takeHandle<FormXObject>(form);
  if (f == nullptr) return;
  // The resource handles the form gave out go with it.
  orphanOwnedHandles(f, nullptr, nullptr);
  apiDropNamedResources(d, f);
  delete f;
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_newImage(JNIEnv* env, jclass, jlong doc, jobject bmp,
                                                             jboolean hasAlpha) {
  auto d = writableDoc(doc);
  if (d == nullptr) return 0;
  return imageFromBitmap(env, d, bmp, [&](Raster32* r) { return d->newImage(r, hasAlpha != 0 ? 1 : 0, 0, 0); });
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_newImage2(JNIEnv* env, jclass, jlong doc, jobject bmp,
                                                              jint matte) {
  auto d = writableDoc(doc);
  if (d == nullptr) return 0;
  return imageFromBitmap(env, d, bmp, [&](Raster32* r) { return d->newImage2(r, matte, 0, 0); });
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_newImageJPEG(JNIEnv* env, jclass, jlong doc, jstring path) {
  auto d = writableDoc(doc);
  if (d == nullptr || path == nullptr) return 0;
  JavaUtf8 p(env, path);
  return p.get() != nullptr ? madeHandle(d, MadeKind::Image, d->newImageJPEG(p.get(), 0)) : 0;
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_newImageJPEGByArray(JNIEnv* env, jclass, jlong doc,
                                                                        jbyteArray data, jint length) {
  auto d = writableDoc(doc);
  if (d == nullptr || data == nullptr || length <= 0) return 0;
  const jsize have = env->GetArrayLength(data);
  if (javaFailed(env) || have <= 0) return 0;
  const jsize n = length < have ? length : have;
  MemBlock<uint8_t> bytes;
  if (!bytes.allocate(static_cast<size_t>(n))) return 0;
  env->GetByteArrayRegion(data, 0, n, reinterpret_cast<jbyte*>(bytes.get()));
  if (javaFailed(env)) return 0;
  return madeHandle(d, MadeKind::Image, d->newImageJPEGByArray(bytes.get(), n, 0));
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_newImageJPX(JNIEnv* env, jclass, jlong doc, jstring path) {
  auto d = writableDoc(doc);
  if (d == nullptr || path == nullptr) return 0;
  JavaUtf8 p(env, path);
  return p.get() != nullptr ? madeHandle(d, MadeKind::Image, d->newImageJPX(p.get(), 0)) : 0;
}

}  // extern "C"
