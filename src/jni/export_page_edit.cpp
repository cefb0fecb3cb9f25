// Page exports that add resources and content to a page (refused unless the
// document is writable; the page's content is loaded first), and the page's
// crop and media boxes in page space.
#include "api/content_builder.h"
#include "api/doc_handle.h"
#include "api/page_edit.h"
#include "api/page_handle.h"
#include "document/pages/form_xobject.h"
#include "fonts/pdf_font.h"
#include "jni/jni_support.h"

using namespace vex;

namespace {

jfloatArray boxArray(JNIEnv* env, const FixedRect& r) {
  const float v[4] = {fixedToJFloat(r.x0), fixedToJFloat(r.y0), fixedToJFloat(r.x1), fixedToJFloat(r.y1)};
  jfloatArray out = env->NewFloatArray(4);
  if (out == nullptr || javaFailed(env)) return nullptr;
  return writeFloats(env, out, v, 4) ? out : nullptr;
}

}  // namespace

extern "C" {

// A resource handle belongs to the page handle that named it (its close ends
// the handle); fonts, images, graphics states and forms are taken only from
// this page's document.
JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Page_addResFont(JNIEnv*, jclass, jlong page, jlong font) {
  auto p = editablePage(page);
  if (p == nullptr || font == 0) return 0;
  auto held = fromHandleOf<PdfFont>(font, p->doc);
  return toHandle(apiAddResFont(p->doc, p, p->page, held), p);
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Page_addResImage(JNIEnv*, jclass, jlong page, jlong image) {
  auto p = editablePage(page);
  if (p == nullptr || image == 0) return 0;
  auto held = fromHandleOf<MadeObject>(image, p->doc);
  return toHandle(apiAddResImage(p->doc, p, p->page, held), p);
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Page_addResGState(JNIEnv*, jclass, jlong page, jlong gstate) {
  auto p = editablePage(page);
  if (p == nullptr || gstate == 0) return 0;
  auto held = fromHandleOf<MadeObject>(gstate, p->doc);
  return toHandle(apiAddResGState(p->doc, p, p->page, held), p);
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Page_addResForm(JNIEnv*, jclass, jlong page, jlong form) {
  auto p = editablePage(page);
  if (p == nullptr || form == 0) return 0;
  auto held = fromHandleOf<FormXObject>(form, p->doc);
  return toHandle(apiAddResForm(p->doc, p, p->page, held), p);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addContent(JNIEnv*, jclass, jlong page, jlong content,
                                                               jboolean flush) {
  if (content == 0) return JNI_FALSE;
  auto p = editablePage(page);
  if (p == nullptr) return JNI_FALSE;
  return apiAddContent(p->doc, p->page, fromHandle<ContentBuilder>(content), flush != JNI_FALSE) ? JNI_TRUE
                                                                                                : JNI_FALSE;
}

JNIEXPORT jfloatArray JNICALL Java_com_vexlor_pdf_Page_getCropBox(JNIEnv* env, jclass, jlong page) {
  auto p = fromHandle<PageHandle>(page);
  if (p == nullptr) return nullptr;
  return boxArray(env, pageCropBox(p->page));
}

JNIEXPORT jfloatArray JNICALL Java_com_vexlor_pdf_Page_getMediaBox(JNIEnv* env, jclass, jlong page) {
  auto p = fromHandle<PageHandle>(page);
  if (p == nullptr) return nullptr;
  return boxArray(env, pageMediaBox(p->page));
}

}  // extern "C"
