// Page organisation exports: new pages, page import between documents,
// moving and removing pages, crop box and rotation changes.
#include <cmath>
#include <new>

#include "api/doc_handle.h"
#include "api/page_handle.h"
#include "document/copy/import_context.h"
#include "jni/import_session.h"
#include "jni/jni_support.h"

using namespace vex;

namespace {

// Resolves Java's handles to held documents and passes page edits to them, answering 0 or false
// when a call is refused. Importing pages is a sequence: importStart pairs a context made by the
// destination with the source's handle, importPage copies through that pair, and importEnd retires
// it. The session keeps the source as a handle value, so the source is looked up again for each
// copied page.
HandleUse<DocHandle> docOf(jlong handle) { return fromHandle<DocHandle>(handle); }

// Folds "no such document" and "not writable" into one null result, so callers need a single test
// and cannot tell the two apart.
HandleUse<DocHandle> writableDoc(jlong handle) {
  auto d = docOf(handle);
  if (d != nullptr && d->writable == 0) return {};
  return d;
}

}  // namespace

namespace vex {

// Forgets the handle first, so that it can no longer lead to the memory freed below. The context
// is reached through the session and so is deleted before it; the session must not be null.
void dropImportSession(ImportSession* session) {
  forgetHandle(session);
  delete session->context;
  delete session;
}

}  // namespace vex

extern "C" {

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_newPage(JNIEnv*, jclass, jlong doc, jint index, jfloat width,
                                                             jfloat height) {
  auto d = writableDoc(doc);
  if (d == nullptr) return 0;
  const int32_t count = d->getPageCount();
  // Clamped to the valid insertion points: with 5 pages, -3 becomes 0 and 9 becomes 5, which
  // appends. The page handle below gets this clamped index, not the requested one.
  const int32_t at = index < 0 ? 0 : (index > count ? count : index);
  PdfPage* page = d->newPage(at, width, height);
  if (page == nullptr) return 0;
  return toHandle(newPageHandle(d, page, at));
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_importStart(JNIEnv*, jclass, jlong doc, jlong source) {
  auto d = writableDoc(doc);
  auto s = docOf(source);
  if (d == nullptr || s == nullptr) return 0;
  auto* session = new (std::nothrow) ImportSession{d->importStart(s), source};
  // Covers a failed allocation and a failed context together, since deleting a null session does
  // nothing.
  if (session == nullptr || session->context == nullptr) {
    delete session;
    return 0;
  }
  return toHandle(session, d.get());
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_importPage(JNIEnv*, jclass, jlong doc, jlong context,
                                                                   jint sourceIndex, jint destIndex) {
  auto d = writableDoc(doc);
  auto c = fromHandle<ImportSession>(context);
  if (d == nullptr || c == nullptr) return JNI_FALSE;
  // The source is held for the copy; once it closed, the context ends.
  auto s = docOf(c->source);
  // A handle that resolves is not enough: it must lead to the very document the context was
  // started on. The cast makes both sides base-class pointers.
  if (s == nullptr || static_cast<DocumentModel*>(s.get()) != c->context->source) return JNI_FALSE;
  return d->importPage(c->context, sourceIndex, destIndex) != 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Document_importEnd(JNIEnv*, jclass, jlong doc, jlong context) {
  // A plain lookup, so a session can be ended even when the document is not writable.
  auto d = docOf(doc);
  auto c = fromHandle<ImportSession>(context);
  // A context of another document is not this one's to end.
  if (d == nullptr || c == nullptr || c->context->destination != &d->core) return;
  // Taken only after the ownership test, so a call naming the wrong document leaves the session
  // usable.
  auto session = takeHandle<ImportSession>(context);
  if (session == nullptr) return;
  d->importEnd(session->context);
  delete session.get();
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_movePage(JNIEnv*, jclass, jlong doc, jint from, jint to) {
  auto d = writableDoc(doc);
  return d != nullptr && d->movePage(from, to) != 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_removePage(JNIEnv*, jclass, jlong doc, jint index) {
  auto d = writableDoc(doc);
  // The page walk would read a negative index as the first page.
  return d != nullptr && index >= 0 && d->removePage(index) != 0 ? JNI_TRUE : JNI_FALSE;
}

// The four floats are amounts to move the rectangle's edges by, not new coordinates. They must be
// tested before conversion, because a fixed-point number no longer shows that it came from a NaN.
JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_changePageRect(JNIEnv*, jclass, jlong doc, jint index,
                                                                       jfloat dx0, jfloat dy0, jfloat dx1, jfloat dy1) {
  auto d = docOf(doc);
  if (d == nullptr || index < 0) return JNI_FALSE;
  // Saturated NaN or infinities would move an edge by the whole number range.
  if (!std::isfinite(dx0) || !std::isfinite(dy0) || !std::isfinite(dx1) || !std::isfinite(dy1)) return JNI_FALSE;
  const Fixed26 a = floatToFixed(dx0), b = floatToFixed(dy0), c = floatToFixed(dx1), e = floatToFixed(dy1);
  return d->changePageRect(index, &a, &b, &c, &e) != 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_setPageRotate(JNIEnv*, jclass, jlong doc, jint index,
                                                                      jint degrees) {
  auto d = docOf(doc);
  if (d == nullptr || index < 0) return JNI_FALSE;
  return d->setPageRotate(index, degrees) != 0 ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
