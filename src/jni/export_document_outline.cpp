// Outline exports: walking the items, their titles, destinations and links,
// and adding, retitling and removing items. An item handle is accepted only
// while it is a live item of the document's outline: an item of another
// document, or one removed (with its descendants), is refused.
#include "api/api_text.h"
#include "api/doc_handle.h"
#include "base/byte_string.h"
#include "document/navigation/outline.h"
#include "jni/jni_support.h"

using namespace vex;

namespace {

HandleUse<DocHandle> docOf(jlong handle) { return fromHandle<DocHandle>(handle); }

// The item of a non-zero handle when the document holds it, else null.
OutlineItem* itemOf(DocHandle* d, jlong handle) {
  auto item = fromHandle<OutlineItem>(handle);
  // The caller's hold of the document keeps its items.
  return item != nullptr && d->holdsOutlineItem(item) ? item.get() : nullptr;
}

// The URI or file name of an item's actions as text; null for none.
jstring linkOf(JNIEnv* env, jlong doc, jlong handle, int32_t (*op)(const OutlineItem*, ByteString*), bool pdfText) {
  auto d = docOf(doc);
  OutlineItem* item = d != nullptr ? itemOf(d, handle) : nullptr;
  ByteString bytes;
  if (item == nullptr || op(item, &bytes) == 0) return nullptr;
  Utf8Text text;
  if (pdfText) {
    text.setFromPdfString(&bytes);
  } else {
    text.setFromBytes(bytes.bytes, bytes.length);
  }
  clearByteString(&bytes);
  return text.empty() ? nullptr : newJavaString(env, text.get());
}

// The first child or the next sibling of an item; for item 0 the first
// top-level item (the outline loaded first).
jlong linkedItem(jlong doc, jlong item, bool child) {
  auto d = docOf(doc);
  if (d == nullptr) return 0;
  // Items belong to their document: its close ends their handles.
  if (item == 0) return toHandle(d->getOutlineRoot(), d);
  OutlineItem* i = itemOf(d, item);
  if (i == nullptr) return 0;
  return toHandle(child ? i->first : i->nextSibling, d);
}

jboolean addItem(JNIEnv* env, jlong doc, jlong handle, jstring label, jint page, jfloat top, bool child) {
  auto d = docOf(doc);
  // The page walk would read a negative index as the first page.
  if (d == nullptr || d->writable == 0 || page < 0) return JNI_FALSE;
  JavaUtf16 title(env, label);
  const uint16_t empty = 0;
  const uint16_t* text = title.get() != nullptr ? title.get() : &empty;
  const Fixed26 y = floatToFixed(top);
  if (handle == 0) {
    // A new first top-level item (the Outlines dictionary made when the
    // document has none).
    return d->insertOutline(text, page, y) != 0 ? JNI_TRUE : JNI_FALSE;
  }
  OutlineItem* item = itemOf(d, handle);
  if (item == nullptr) return JNI_FALSE;
  const int32_t done = child ? d->addOutlineChild(item, text, page, y) : d->addOutlineNext(item, text, page, y);
  return done != 0 ? JNI_TRUE : JNI_FALSE;
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_getOutlineChild(JNIEnv*, jclass, jlong doc, jlong item) {
  return linkedItem(doc, item, true);
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_getOutlineNext(JNIEnv*, jclass, jlong doc, jlong item) {
  return linkedItem(doc, item, false);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Document_getOutlineTitle(JNIEnv* env, jclass, jlong doc, jlong item) {
  auto d = docOf(doc);
  if (d == nullptr) return nullptr;
  OutlineItem* i = itemOf(d, item);
  if (i == nullptr) return nullptr;
  Utf8Text text;
  text.setFromPdfString(&i->title);
  return text.get() != nullptr ? newJavaString(env, text.get()) : nullptr;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_setOutlineTitle(JNIEnv* env, jclass, jlong doc, jlong item,
                                                                        jstring title) {
  auto d = docOf(doc);
  if (d == nullptr) return JNI_FALSE;
  OutlineItem* i = itemOf(d, item);
  if (i == nullptr) return JNI_FALSE;
  JavaUtf16 text(env, title);
  const uint16_t empty = 0;
  return d->setOutlineTitle(i, text.get() != nullptr ? text.get() : &empty) != 0 ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Document_getOutlineDest(JNIEnv*, jclass, jlong doc, jlong item) {
  auto d = docOf(doc);
  if (d == nullptr) return -1;
  OutlineItem* i = itemOf(d, item);
  if (i == nullptr) return -1;
  Fixed26 position = 0;
  return d->getOutlineDest(i, &position);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Document_getOutlineURI(JNIEnv* env, jclass, jlong doc, jlong item) {
  // A URI is 7-bit text as stored.
  return linkOf(env, doc, item, DocHandle::getOutlineURI, false);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Document_getOutlineFileLink(JNIEnv* env, jclass, jlong doc, jlong item) {
  return linkOf(env, doc, item, DocHandle::getOutlineFileLink, true);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_addOutlineNext(JNIEnv* env, jclass, jlong doc, jlong item,
                                                                       jstring label, jint page, jfloat top) {
  return addItem(env, doc, item, label, page, top, false);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_addOutlineChild(JNIEnv* env, jclass, jlong doc, jlong item,
                                                                        jstring label, jint page, jfloat top) {
  return addItem(env, doc, item, label, page, top, true);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_removeOutline(JNIEnv*, jclass, jlong doc, jlong item) {
  auto d = docOf(doc);
  if (d == nullptr || d->writable == 0) return JNI_FALSE;
  OutlineItem* i = itemOf(d, item);
  return i != nullptr && d->removeOutline(i) != 0 ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
