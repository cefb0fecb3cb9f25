// Page exports for the popup side of markup annotations (the Popup, its
// open state, the owner's subject, text and label) and the actions of
// Links, Screens and Widgets (destination page, remote destination, URI,
// script, file link).
#include "annots/pdf_annot.h"
#include "api/api_text.h"
#include "api/page_annot_actions_api.h"
#include "api/page_handle.h"
#include "jni/annot_handle.h"
#include "jni/jni_support.h"

using namespace vex;

namespace {

// Page and annotation handles arrive as Java longs, are resolved, and lead to an api function that
// does the work. Reads resolve through annotPage and annotOf, changes through editablePage and
// annotForChange, and a handle that fails to resolve as null ends the text calls with null or
// false. The text exports differ only in the api function they pass to getText, setText or
// actionText, which hold the shared checks and the string conversion.
HandleUse<PdfAnnot> annotOf(const PageHandle* page, jlong annot) {
  return annotFromHandle(page, annot).keepAs<PdfAnnot>();
}

using TextGet = bool (*)(DocHandle*, PdfPage*, PdfAnnot*, Utf8Text*);
using TextSet = bool (*)(DocHandle*, PdfPage*, PdfAnnot*, const uint16_t*);
using ActionText = bool (*)(DocHandle*, PdfAnnot*, Utf8Text*);

// Null covers a page or annotation that does not resolve as well as a getter that reports false,
// so Java cannot tell these cases apart.
jstring getText(JNIEnv* env, jlong page, jlong annot, TextGet get) {
  auto p = annotPage(page);
  if (p == nullptr) return nullptr;
  auto a = annotOf(p, annot);
  Utf8Text text;
  // The null test comes first, so the getter runs only with a live annotation.
  if (a == nullptr || !get(p->doc, p->page, a, &text)) return nullptr;
  return newJavaString(env, text.get());
}

jboolean setText(JNIEnv* env, jlong page, jlong annot, jstring value, TextSet set) {
  auto p = editablePage(page);
  if (p == nullptr) return JNI_FALSE;
  // A change resolves the annotation through annotForChange, not through annotOf as the readers
  // do.
  auto a = annotForChange(p, annot).keepAs<PdfAnnot>();
  if (a == nullptr) return JNI_FALSE;
  // A null string is the empty text; a string that cannot be copied is
  // refused rather than written as empty.
  JavaUtf16 text(env, value);
  // Testing value as well keeps the two cases apart: a null value goes on to the setter, while a
  // non-null value without a copy stops here and leaves the old text in place.
  if (value != nullptr && text.get() == nullptr) return JNI_FALSE;
  return set(p->doc, p->page, a, text.get()) ? JNI_TRUE : JNI_FALSE;
}

// This takes the same path as getText for getters that need only the document and the annotation;
// the page serves just to resolve the handle.
jstring actionText(JNIEnv* env, jlong page, jlong annot, ActionText get) {
  auto p = annotPage(page);
  if (p == nullptr) return nullptr;
  auto a = annotOf(p, annot);
  Utf8Text text;
  if (a == nullptr || !get(p->doc, a, &text)) return nullptr;
  return newJavaString(env, text.get());
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Page_getAnnotPopup(JNIEnv*, jclass, jlong page, jlong annot) {
  auto p = annotPage(page);
  if (p == nullptr) return 0;
  auto a = annotOf(p, annot);
  if (a == nullptr) return 0;
  // The popup gets an annotation handle of its own, tied to the same page, so Java can pass it
  // back to the other annotation exports.
  return annotToHandle(p, apiGetAnnotPopup(p->doc, p->page, a));
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_getAnnotPopupOpen(JNIEnv*, jclass, jlong page, jlong annot) {
  auto p = annotPage(page);
  // False is also the answer for a page that does not resolve, not just for a popup that is
  // closed.
  if (p == nullptr) return JNI_FALSE;
  auto held = annotOf(p, annot);
  return annotPopupOpen(held) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotPopupOpen(JNIEnv*, jclass, jlong page, jlong annot,
                                                                      jboolean open) {
  auto p = editablePage(page);
  if (p == nullptr) return JNI_FALSE;
  auto a = annotForChange(p, annot).keepAs<PdfAnnot>();
  if (a == nullptr) return JNI_FALSE;
  // A jboolean is a byte, so comparing with JNI_FALSE makes every nonzero value, 2 as well as 1,
  // mean open.
  return apiSetAnnotPopupOpen(p->doc, a, open != JNI_FALSE) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotPopupSubject(JNIEnv* env, jclass, jlong page,
                                                                        jlong annot) {
  return getText(env, page, annot, apiGetAnnotPopupSubject);
}
JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotPopupSubject(JNIEnv* env, jclass, jlong page,
                                                                         jlong annot, jstring subj) {
  // A null subj goes through setText as the empty text; it is not rejected.
  return setText(env, page, annot, subj, apiSetAnnotPopupSubject);
}
JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotPopupText(JNIEnv* env, jclass, jlong page, jlong annot) {
  return getText(env, page, annot, apiGetAnnotPopupText);
}
JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotPopupText(JNIEnv* env, jclass, jlong page, jlong annot,
                                                                      jstring text) {
  return setText(env, page, annot, text, apiSetAnnotPopupText);
}
JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotPopupLabel(JNIEnv* env, jclass, jlong page,
                                                                      jlong annot) {
  return getText(env, page, annot, apiGetAnnotPopupLabel);
}
JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotPopupLabel(JNIEnv* env, jclass, jlong page,
                                                                       jlong annot, jstring label) {
  return setText(env, page, annot, label, apiSetAnnotPopupLabel);
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_getAnnotDest(JNIEnv*, jclass, jlong page, jlong annot) {
  auto p = annotPage(page);
  // The failure value is -1 because 0 is a valid page index, that of the first page.
  if (p == nullptr) return -1;
  auto a = annotOf(p, annot);
  if (a == nullptr) return -1;
  // The api function receives the zero-based index stored in the page handle, where the popup text
  // calls pass the page object.
  return apiGetAnnotDest(p->doc, p->index, a);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotRemoteDest(JNIEnv* env, jclass, jlong page, jlong annot) {
  // Null means that a handle did not resolve or that the getter reported no remote destination.
  return actionText(env, page, annot, apiGetAnnotRemoteDest);
}
JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotURI(JNIEnv* env, jclass, jlong page, jlong annot) {
  return actionText(env, page, annot, apiGetAnnotURI);
}
JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotJS(JNIEnv* env, jclass, jlong page, jlong annot) {
  // The script is only handed back as text; nothing in this call runs it.
  return actionText(env, page, annot, apiGetAnnotJS);
}
JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotFileLink(JNIEnv* env, jclass, jlong page, jlong annot) {
  return actionText(env, page, annot, apiGetAnnotFileLink);
}

}  // extern "C"
