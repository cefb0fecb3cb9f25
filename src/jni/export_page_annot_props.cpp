// Page exports of the annotation properties: flags, date, name, rectangle,
// colours, border width and dash, icons. Each checks its handles and its
// Java arguments and calls the one kind dispatch of api/page_annot_props_api.
// The rows that change the file on save (name, rectangle, colours, width,
// dash, icons) are refused on a read-only document before any work; the
// flags and the date change memory there too. Numbers are checked first
// (finite and within the property limit): a refused call gives a direct
// annotation no object.
#include "annots/pdf_annot.h"
#include "api/api_text.h"
#include "api/doc_handle.h"
#include "api/page_annot_props_api.h"
#include "api/page_annots_api.h"
#include "api/page_handle.h"
#include "document/pages/form_xobject.h"
#include "jni/annot_handle.h"
#include "jni/jni_support.h"

using namespace vex;

namespace {

// The annotation of a live handle together with the page handle that gave it
// out (its list holds it): the geometry maps through that page and the lock
// is its document's. Null when a handle is 0, stale or of another document
// than page.
HandleUse<PdfAnnot> annotOf(jlong page, jlong annot, PageHandle** owner) {
  if (annot == 0) return {};
  auto p = annotPage(page);
  if (p == nullptr || p->doc == nullptr) return {};
  PageHandle* from = nullptr;
  auto a = annotFromHandle(p, annot, &from);
  if (a == nullptr) return {};
  *owner = from;
  return std::move(a).keepAs<PdfAnnot>();
}

// The same for the rows that change the file: null on a read-only document,
// and a direct annotation is given its object first (null when it cannot).
HandleUse<PdfAnnot> writableAnnotOf(jlong page, jlong annot, PageHandle** owner) {
  auto a = annotOf(page, annot, owner);
  if (a != nullptr && (*owner)->doc->writable == 0) return {};
  if (a != nullptr && !apiAnnotForChange((*owner)->doc, (*owner)->page, a)) return {};
  return a;
}

// For the flag and date rows, which change memory on a read-only document
// too: on a writable one a direct annotation is given its object first.
HandleUse<PdfAnnot> changedAnnotOf(jlong page, jlong annot, PageHandle** owner) {
  auto a = annotOf(page, annot, owner);
  if (a != nullptr && (*owner)->doc->writable != 0) (void)apiAnnotForChange((*owner)->doc, (*owner)->page, a);
  return a;
}

jboolean jbool(bool v) { return v ? JNI_TRUE : JNI_FALSE; }

}  // namespace

extern "C" {

// ---- Flags ----

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_isAnnotHide(JNIEnv*, jclass, jlong page, jlong annot) {
  PageHandle* p = nullptr;
  auto held = annotOf(page, annot, &p);
  return jbool(apiIsAnnotHide(held));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Page_setAnnotHide(JNIEnv*, jclass, jlong page, jlong annot,
                                                             jboolean hide) {
  PageHandle* p = nullptr;
  if (auto a = changedAnnotOf(page, annot, &p)) apiSetAnnotHide(p->doc, a, hide != JNI_FALSE);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_isAnnotLocked(JNIEnv*, jclass, jlong page, jlong annot) {
  PageHandle* p = nullptr;
  auto held = annotOf(page, annot, &p);
  return jbool(apiIsAnnotLocked(held));
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_isAnnotLockedContent(JNIEnv*, jclass, jlong page,
                                                                         jlong annot) {
  PageHandle* p = nullptr;
  auto held = annotOf(page, annot, &p);
  return jbool(apiIsAnnotLockedContent(held));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Page_setAnnotLock(JNIEnv*, jclass, jlong page, jlong annot,
                                                             jboolean lock) {
  PageHandle* p = nullptr;
  if (auto a = changedAnnotOf(page, annot, &p)) apiSetAnnotLock(p->doc, a, lock != JNI_FALSE);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_isAnnotReadOnly(JNIEnv*, jclass, jlong page, jlong annot) {
  PageHandle* p = nullptr;
  auto held = annotOf(page, annot, &p);
  return jbool(apiIsAnnotReadOnly(held));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Page_setAnnotReadOnly(JNIEnv*, jclass, jlong page, jlong annot,
                                                                 jboolean readOnly) {
  PageHandle* p = nullptr;
  if (auto a = changedAnnotOf(page, annot, &p)) apiSetAnnotReadOnly(p->doc, a, readOnly != JNI_FALSE);
}

// ---- Date and name ----

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotModifyDate(JNIEnv* env, jclass, jlong page,
                                                                      jlong annot) {
  PageHandle* p = nullptr;
  Utf8Text date;
  // The bytes as stored; the lenient UTF-8 reader takes any bytes a file holds.
  auto held = annotOf(page, annot, &p);
  if (!apiGetAnnotModifyDate(held, &date)) return nullptr;
  return newJavaString(env, date.get());
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotModifyDate(JNIEnv* env, jclass, jlong page,
                                                                       jlong annot, jstring date) {
  PageHandle* p = nullptr;
  auto a = changedAnnotOf(page, annot, &p);
  if (a == nullptr || date == nullptr) return JNI_FALSE;
  JavaUtf8 bytes(env, date);
  if (bytes.get() == nullptr) return JNI_FALSE;
  return jbool(apiSetAnnotModifyDate(p->doc, a, bytes.get(), bytes.length()));
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotName(JNIEnv* env, jclass, jlong page, jlong annot) {
  PageHandle* p = nullptr;
  auto a = annotOf(page, annot, &p);
  if (a == nullptr) return nullptr;
  Utf8Text name;
  apiGetAnnotName(a, &name);
  return newJavaString(env, name.get() != nullptr ? name.get() : "");
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotName(JNIEnv* env, jclass, jlong page, jlong annot,
                                                                 jstring name) {
  PageHandle* p = nullptr;
  auto a = writableAnnotOf(page, annot, &p);
  if (a == nullptr) return JNI_FALSE;
  JavaUtf16 units(env, name);
  if (name != nullptr && units.get() == nullptr) return JNI_FALSE;
  return jbool(apiSetAnnotName(p->doc, a, units.get()));
}

// ---- Rectangle ----

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Page_getAnnotRect(JNIEnv* env, jclass, jlong page, jlong annot,
                                                             jfloatArray rect) {
  PageHandle* p = nullptr;
  auto a = annotOf(page, annot, &p);
  if (a == nullptr || rect == nullptr || env->GetArrayLength(rect) < 4) return;
  FixedRect r;
  apiGetAnnotRect(p->doc, p->page, a, &r);
  const float v[4] = {fixedToJFloat(r.x0), fixedToJFloat(r.y0), fixedToJFloat(r.x1), fixedToJFloat(r.y1)};
  (void)writeFloats(env, rect, v, 4);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Page_setAnnotRect(JNIEnv* env, jclass, jlong page, jlong annot,
                                                             jfloatArray rect) {
  // The numbers are checked before a direct annotation is given its object:
  // a refused call leaves it as it was.
  float v[4];
  if (!readFloats(env, rect, v, 4)) return;
  for (float f : v)
    if (!apiAnnotNumberOk(f)) return;
  PageHandle* p = nullptr;
  auto a = writableAnnotOf(page, annot, &p);
  if (a == nullptr) return;
  const FixedRect r = {floatToFixed(v[0]), floatToFixed(v[1]), floatToFixed(v[2]), floatToFixed(v[3])};
  (void)apiSetAnnotRect(p->doc, p->page, a, r);
}

// ---- Colours, width, dash ----

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_getAnnotFillColor(JNIEnv*, jclass, jlong page, jlong annot) {
  PageHandle* p = nullptr;
  auto held = annotOf(page, annot, &p);
  return static_cast<jint>(apiGetAnnotFillColor(held));
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotFillColor(JNIEnv*, jclass, jlong page, jlong annot,
                                                                      jint color) {
  PageHandle* p = nullptr;
  auto a = writableAnnotOf(page, annot, &p);
  return jbool(a != nullptr && apiSetAnnotFillColor(p->doc, a, static_cast<uint32_t>(color)));
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_getAnnotStrokeColor(JNIEnv*, jclass, jlong page, jlong annot) {
  PageHandle* p = nullptr;
  auto held = annotOf(page, annot, &p);
  return static_cast<jint>(apiGetAnnotStrokeColor(held));
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotStrokeColor(JNIEnv*, jclass, jlong page, jlong annot,
                                                                        jint color) {
  // A stroke of alpha 0 would draw nothing.
  if ((static_cast<uint32_t>(color) >> 24) == 0) return JNI_FALSE;
  PageHandle* p = nullptr;
  auto a = writableAnnotOf(page, annot, &p);
  if (a == nullptr) return JNI_FALSE;
  return jbool(apiSetAnnotStrokeColor(p->doc, a, static_cast<uint32_t>(color)));
}

JNIEXPORT jfloat JNICALL Java_com_vexlor_pdf_Page_getAnnotStrokeWidth(JNIEnv*, jclass, jlong page, jlong annot) {
  PageHandle* p = nullptr;
  auto held = annotOf(page, annot, &p);
  return fixedToJFloat(apiGetAnnotStrokeWidth(held));
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotStrokeWidth(JNIEnv*, jclass, jlong page, jlong annot,
                                                                        jfloat width) {
  // NaN fails the test too; an infinite width is past the limit.
  if (!(width > 0) || !apiAnnotNumberOk(width)) return JNI_FALSE;
  PageHandle* p = nullptr;
  auto a = writableAnnotOf(page, annot, &p);
  if (a == nullptr) return JNI_FALSE;
  return jbool(apiSetAnnotStrokeWidth(p->doc, a, floatToFixed(width)));
}

JNIEXPORT jfloatArray JNICALL Java_com_vexlor_pdf_Page_getAnnotStrokeDash(JNIEnv* env, jclass, jlong page,
                                                                          jlong annot) {
  PageHandle* p = nullptr;
  int32_t count = 0;
  auto held = annotOf(page, annot, &p);
  const Fixed26* dash = apiGetAnnotStrokeDash(held, &count);
  if (dash == nullptr || count <= 0) return nullptr;
  MemBlock<float> values;
  if (!values.allocate(count)) return nullptr;
  for (int32_t i = 0; i < count; ++i) values.get()[i] = fixedToJFloat(dash[i]);
  return newFloatArray(env, values.get(), count);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotStrokeDash(JNIEnv* env, jclass, jlong page,
                                                                       jlong annot, jfloatArray dash) {
  const jsize count = dash != nullptr ? env->GetArrayLength(dash) : 0;
  MemBlock<float> values;
  if (count > 0 && (!values.allocate(count) || !readFloats(env, dash, values.get(), count))) return JNI_FALSE;
  for (jsize i = 0; i < count; ++i)
    if (!(values.get()[i] >= 0) || !apiAnnotNumberOk(values.get()[i])) return JNI_FALSE;
  PageHandle* p = nullptr;
  auto a = writableAnnotOf(page, annot, &p);
  if (a == nullptr) return JNI_FALSE;
  return jbool(apiSetAnnotStrokeDash(p->doc, a, count > 0 ? values.get() : nullptr, count));
}

// ---- Icons ----

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_getAnnotIcon(JNIEnv*, jclass, jlong page, jlong annot) {
  PageHandle* p = nullptr;
  auto held = annotOf(page, annot, &p);
  return apiGetAnnotIcon(held);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotIcon(JNIEnv*, jclass, jlong page, jlong annot,
                                                                 jint icon) {
  PageHandle* p = nullptr;
  auto a = writableAnnotOf(page, annot, &p);
  return jbool(a != nullptr && apiSetAnnotIcon(p->doc, a, icon));
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotIcon2(JNIEnv* env, jclass, jlong page, jlong annot,
                                                                  jstring name, jlong form) {
  PageHandle* p = nullptr;
  auto a = writableAnnotOf(page, annot, &p);
  if (a == nullptr || name == nullptr || form == 0) return JNI_FALSE;
  auto f = fromHandleOf<FormXObject>(form, p->doc);
  JavaUtf8 utf8(env, name);
  if (f == nullptr || utf8.get() == nullptr) return JNI_FALSE;
  return jbool(apiSetAnnotIcon2(p->doc, a, utf8.get(), f));
}

}  // extern "C"
