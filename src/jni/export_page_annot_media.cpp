// Page exports handing the media of annotations to the application: names
// of 3D models, movies, sounds and attached files, their data written to a
// path the application names (through the safe file writer), and the items
// and assets of RichMedia annotations. Paths are taken as UTF-8.
#include "annots/pdf_annot.h"
#include "api/api_text.h"
#include "api/doc_handle.h"
#include "api/page_annot_media_api.h"
#include "api/page_handle.h"
#include "jni/annot_handle.h"
#include "jni/jni_support.h"

using namespace vex;

namespace {

// The page's document and the annotation, both live and of one document.
struct Target {
  // Set together with annot as the last step of a successful lookup, so after a failure both are
  // still null.
  DocHandle* doc = nullptr;
  PdfAnnot* annot = nullptr;
  // The two pointers above are raw and own nothing. They may be used only while this hold exists,
  // so keep the Target in a local until the API call has returned and do not copy the pointers out
  // of it.
  HandleUse<PdfAnnotBase> hold;  // keeps the document of both
  // Must be tested before doc or annot is passed to an operation.
  bool ok() const { return doc != nullptr && annot != nullptr; }
};

// Every early return hands back the empty Target, which fails ok(), so callers need a single test
// for an absent page, an absent document and an annotation that does not resolve. The page handle
// p is let go on return; what keeps the result usable afterwards is the hold.
Target targetOf(jlong page, jlong annot) {
  Target t;
  auto p = fromHandle<PageHandle>(page);
  if (p == nullptr || p->doc == nullptr) return t;
  PageHandle* owner = nullptr;
  auto a = annotFromHandle(p, annot, &owner);
  if (a == nullptr) return t;
  t.doc = p->doc;
  // The raw pointer is taken before the move below, after which a must no longer be read. The cast
  // is static, so it does no check at run time.
  t.annot = static_cast<PdfAnnot*>(a.get());
  t.hold = std::move(a);
  return t;
}

// The name getters pass their API function as op. The order of the && chain matters: op runs only
// for a complete target, and text is read only after op succeeded. An empty name becomes null, so
// Java cannot tell it from a failed lookup.
jstring nameOf(JNIEnv* env, jlong page, jlong annot, bool (*op)(DocHandle*, PdfAnnot*, Utf8Text*)) {
  const Target t = targetOf(page, annot);
  Utf8Text text;
  return t.ok() && op(t.doc, t.annot, &text) && !text.empty() ? newJavaString(env, text.get()) : nullptr;
}

// The counterpart of nameOf for one RichMedia item. The index is handed to op as it came, with no
// range test here, and an empty text again gives null.
jstring itemText(JNIEnv* env, jlong page, jlong annot, jint index,
                 bool (*op)(DocHandle*, PdfAnnot*, int32_t, Utf8Text*)) {
  const Target t = targetOf(page, annot);
  Utf8Text text;
  return t.ok() && op(t.doc, t.annot, index, &text) && !text.empty() ? newJavaString(env, text.get()) : nullptr;
}

// The target and the path are both checked before op is called, so a refusal at this stage writes
// no file. The converted string is a local because op receives a bare pointer into it, which must
// stay valid until op returns.
jboolean writeTo(JNIEnv* env, jlong page, jlong annot, jstring path,
                 bool (*op)(DocHandle*, PdfAnnot*, const char*)) {
  const Target t = targetOf(page, annot);
  if (!t.ok() || path == nullptr) return JNI_FALSE;
  JavaUtf8 target(env, path);
  return target.get() != nullptr && op(t.doc, t.annot, target.get()) ? JNI_TRUE : JNI_FALSE;
}

}  // namespace

extern "C" {

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnot3D(JNIEnv* env, jclass, jlong page, jlong annot) {
  return nameOf(env, page, annot, apiGetAnnot3D);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_getAnnot3DData(JNIEnv* env, jclass, jlong page, jlong annot,
                                                                  jstring path) {
  return writeTo(env, page, annot, path, apiGetAnnot3DData);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotMovie(JNIEnv* env, jclass, jlong page, jlong annot) {
  return nameOf(env, page, annot, apiGetAnnotMovie);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_getAnnotMovieData(JNIEnv* env, jclass, jlong page, jlong annot,
                                                                     jstring path) {
  return writeTo(env, page, annot, path, apiGetAnnotMovieData);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotSound(JNIEnv* env, jclass, jlong page, jlong annot) {
  return nameOf(env, page, annot, apiGetAnnotSound);
}

// Does not use writeTo, because its operation also yields four integers for params. What is
// required of params depends on the kind of annotation.
JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_getAnnotSoundData(JNIEnv* env, jclass, jlong page, jlong annot,
                                                                     jintArray params, jstring path) {
  const Target t = targetOf(page, annot);
  if (!t.ok()) return JNI_FALSE;
  JavaUtf8 target(env, path);
  // For any other kind params is never touched, so a null or short array is accepted. The
  // operation still runs and decides the answer, with a scratch array standing in for the
  // parameters.
  if (t.annot->type != ANNOT_SOUND) {
    int32_t unused[4] = {0, 0, 0, 0};
    return target.get() != nullptr && apiGetAnnotSoundData(t.doc, t.annot, unused, target.get()) ? JNI_TRUE
                                                                                                 : JNI_FALSE;
  }
  // The four parameters need an array of four: a null or shorter one is
  // refused before anything is written.
  if (params == nullptr) return JNI_FALSE;
  // A longer array is accepted too; four values are written to it.
  const jsize have = env->GetArrayLength(params);
  if (javaFailed(env) || have < 4) return JNI_FALSE;
  int32_t values[4] = {0, 0, 0, 0};
  // The answer is kept and not returned at once, because the values go back to Java even when it
  // is false. A value the operation did not set reaches Java as 0.
  const bool ok = apiGetAnnotSoundData(t.doc, t.annot, values, target.get());
  // Copied element by element, since jint and int32_t need not be the same C++ type on every
  // platform.
  const jint out[4] = {values[0], values[1], values[2], values[3]};
  // Failing to fill params makes the whole call false, even though the operation has already run
  // and may have written the data.
  if (!writeInts(env, params, out, 4)) return JNI_FALSE;
  return ok ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotAttachment(JNIEnv* env, jclass, jlong page, jlong annot) {
  return nameOf(env, page, annot, apiGetAnnotAttachment);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_getAnnotAttachmentData(JNIEnv* env, jclass, jlong page,
                                                                          jlong annot, jstring path) {
  return writeTo(env, page, annot, path, apiGetAnnotAttachmentData);
}

// A failed lookup gives -1, which keeps it apart from a count of 0.
JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_getAnnotRichMediaItemCount(JNIEnv*, jclass, jlong page, jlong annot) {
  const Target t = targetOf(page, annot);
  return t.ok() ? apiGetAnnotRichMediaItemCount(t.doc, t.annot) : -1;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_getAnnotRichMediaItemActived(JNIEnv*, jclass, jlong page,
                                                                            jlong annot) {
  const Target t = targetOf(page, annot);
  return t.ok() ? apiGetAnnotRichMediaItemActived(t.doc, t.annot) : -1;
}

// The -1 here stands for a failed lookup only; the index is passed on unchecked, and whatever the
// operation answers for it is returned unchanged.
JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_getAnnotRichMediaItemType(JNIEnv*, jclass, jlong page, jlong annot,
                                                                         jint index) {
  const Target t = targetOf(page, annot);
  return t.ok() ? apiGetAnnotRichMediaItemType(t.doc, t.annot, index) : -1;
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotRichMediaItemAsset(JNIEnv* env, jclass, jlong page,
                                                                             jlong annot, jint index) {
  return itemText(env, page, annot, index, apiGetAnnotRichMediaItemAsset);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotRichMediaItemPara(JNIEnv* env, jclass, jlong page,
                                                                            jlong annot, jint index) {
  return itemText(env, page, annot, index, apiGetAnnotRichMediaItemPara);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotRichMediaItemSource(JNIEnv* env, jclass, jlong page,
                                                                              jlong annot, jint index) {
  return itemText(env, page, annot, index, apiGetAnnotRichMediaItemSource);
}

// Repeats the checks of writeTo in the same order, because the op type there has no place for an
// index.
JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_getAnnotRichMediaItemSourceData(JNIEnv* env, jclass, jlong page,
                                                                                   jlong annot, jint index,
                                                                                   jstring path) {
  const Target t = targetOf(page, annot);
  if (!t.ok() || path == nullptr) return JNI_FALSE;
  JavaUtf8 target(env, path);
  return target.get() != nullptr && apiGetAnnotRichMediaItemSourceData(t.doc, t.annot, index, target.get())
             ? JNI_TRUE
             : JNI_FALSE;
}

// Selects the data by asset name and not by item index. All four arguments must be usable before
// the operation is called.
JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_getAnnotRichMediaData(JNIEnv* env, jclass, jlong page,
                                                                         jlong annot, jstring asset, jstring path) {
  const Target t = targetOf(page, annot);
  if (!t.ok() || asset == nullptr || path == nullptr) return JNI_FALSE;
  // Both conversions are named locals, so the two pointers stay valid together throughout the call
  // below. If either string cannot be converted, the operation is not called.
  JavaUtf8 name(env, asset);
  JavaUtf8 target(env, path);
  return name.get() != nullptr && target.get() != nullptr &&
                 apiGetAnnotRichMediaData(t.doc, t.annot, name.get(), target.get())
             ? JNI_TRUE
             : JNI_FALSE;
}

}  // extern "C"
