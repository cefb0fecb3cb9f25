// Low-level objects: the adv.Obj exports over the values of a document, and
// the Document and Page entry points (objects by reference, new objects and
// streams, references of the catalog, a page and an annotation, reloads).
// The entry points refuse unless the document is writable. An Obj handle
// belongs to its document (closing the document ends it); a nested value
// that any edit moves or frees loses its handle at that edit
// (jni/value_handles.h), so a stale handle is refused instead of followed.
#include "annots/pdf_annot.h"
#include "api/adv_objects_api.h"
#include "api/api_text.h"
#include "api/doc_handle.h"
#include "api/page_handle.h"
#include "base/byte_string.h"
#include "base/mem_block.h"
#include "jni/annot_handle.h"
#include "jni/jni_support.h"
#include "jni/page_release.h"
#include "jni/value_handles.h"

using namespace vex;

namespace {

HandleUse<DocHandle> writableDoc(jlong doc) {
  auto d = fromHandle<DocHandle>(doc);
  if (d != nullptr && d->writable == 0) return {};
  return d;
}

HandleUse<PageHandle> writablePage(jlong page) {
  auto p = fromHandle<PageHandle>(page);
  if (p != nullptr && (p->doc == nullptr || p->doc->writable == 0)) return {};
  return p;
}

// The annotation of a writable page, or null: one of another page (of this
// document or another) is refused.
HandleUse<PdfAnnot> annotOf(PageHandle* p, jlong annot) {
  if (p == nullptr) return {};
  PageHandle* giver = nullptr;
  auto a = annotFromHandle(p, annot, &giver);
  if (a == nullptr || giver == nullptr || giver->page != p->page) return {};
  return std::move(a).keepAs<PdfAnnot>();
}

HandleUse<PdfObject> objOf(jlong obj) { return fromHandle<PdfObject>(obj); }

// The value behind obj when it belongs to doc, or null.
HandleUse<PdfObject> objOfDoc(jlong obj, const DocHandle* doc) {
  if (doc == nullptr) return {};
  return fromHandleOf<PdfObject>(obj, doc);
}

// Sets the value behind obj from the units of a Java string, U+0000 and
// lone surrogates kept (null string: null units); the setter decides what it
// can store.
void setFromUnits(JNIEnv* env, jlong obj, jstring value, bool (*set)(PdfObject*, const uint16_t*, int32_t)) {
  auto v = objOf(obj);
  if (v == nullptr) return;
  if (value == nullptr) {
    (void)set(v, nullptr, 0);
    return;
  }
  const jsize n = env->GetStringLength(value);
  MemBlock<uint16_t> units;
  if (javaFailed(env) || n < 0 || n > kMaxJavaStringUnits || !units.allocate(static_cast<size_t>(n) + 1)) return;
  env->GetStringRegion(value, 0, n, reinterpret_cast<jchar*>(units.get()));
  if (javaFailed(env)) return;
  units[static_cast<size_t>(n)] = 0;
  (void)set(v, units.get(), n);
}

// The handle of a value inside the value behind obj: the same document owns it.
jlong childHandle(jlong obj, PdfObject* child) {
  if (child == nullptr) return 0;
  const void* owner = nullptr;
  if (lookupHandle(obj, handleType<PdfObject>(), &owner) == nullptr) return 0;
  return nestedValueHandle(child, owner);
}

// The string decoded as a text string, every unit kept (U+0000 included).
jstring pdfText(JNIEnv* env, const PdfObject* v) {
  if (v == nullptr || v->kind != KIND_STRING) return nullptr;
  static uint8_t none = 0;
  const ByteString s = {v->length, v->bytes != nullptr ? v->bytes : &none};
  Utf16Text text;
  text.setFromPdfString(&s);
  static const uint16_t kEmpty[1] = {0};
  if (text.get() == nullptr) return newJavaStringUtf16(env, kEmpty, 0);
  // PDFDocEncoding has no character for a zero byte: the string's own zero
  // comes back as U+0000 (one unit per byte on that path).
  const bool docEncoded = !(s.length >= 2 && s.bytes[0] == 0xFE && s.bytes[1] == 0xFF) &&
                          !(s.length >= 3 && s.bytes[0] == 0xEF && s.bytes[1] == 0xBB && s.bytes[2] == 0xBF);
  const int32_t n = text.length();
  MemBlock<uint16_t> units;
  if (!units.allocate(static_cast<size_t>(n) + 1)) return nullptr;
  for (int32_t i = 0; i < n; ++i) units[i] = docEncoded && i < s.length && s.bytes[i] == 0 ? 0 : text.get()[i];
  return newJavaStringUtf16(env, units.get(), n);
}

jlong newStream(JNIEnv* env, jlong doc, jbyteArray data, int64_t (*make)(DocHandle*, const uint8_t*, int32_t)) {
  auto d = writableDoc(doc);
  if (d == nullptr || data == nullptr) return 0;
  const jsize n = env->GetArrayLength(data);
  if (javaFailed(env) || n < 0) return 0;
  MemBlock<uint8_t> bytes;
  if (!bytes.allocate(static_cast<size_t>(n) + 1)) return 0;
  if (n > 0 && !readBytes(env, data, bytes.get(), n)) return 0;
  return make(d, bytes.get(), n);
}

}  // namespace

extern "C" {

// ---- Document ----

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_advGetObj(JNIEnv*, jclass, jlong doc, jlong ref) {
  auto d = writableDoc(doc);
  if (d == nullptr) return 0;
  return toHandle(apiAdvGetObj(d, ref), d);
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_advNewIndirectObj(JNIEnv*, jclass, jlong doc) {
  auto held = writableDoc(doc);
  return apiNewIndirectObj(held);
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_advNewIndirectObjWithData(JNIEnv*, jclass, jlong doc,
                                                                               jlong obj) {
  auto d = writableDoc(doc);
  // A value of another document names that document's object numbers.
  auto v = objOfDoc(obj, d);
  return d != nullptr && v != nullptr ? apiNewIndirectObjWithData(d, v) : 0;
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_advNewFlateStream(JNIEnv* env, jclass, jlong doc,
                                                                       jbyteArray data) {
  return newStream(env, doc, data, apiAdvNewFlateStream);
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_advNewRawStream(JNIEnv* env, jclass, jlong doc,
                                                                     jbyteArray data) {
  return newStream(env, doc, data, apiAdvNewRawStream);
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Document_advGetRef(JNIEnv*, jclass, jlong doc) {
  auto held = writableDoc(doc);
  return apiAdvGetRef(held);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Document_advReload(JNIEnv*, jclass, jlong doc) {
  auto d = writableDoc(doc);
  return d != nullptr && d->reload() == 0 ? JNI_TRUE : JNI_FALSE;
}

// ---- Page ----

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Page_advGetRef(JNIEnv*, jclass, jlong page) {
  auto p = writablePage(page);
  // The handle's own page: its index may have changed since.
  return p != nullptr ? apiAdvGetPageRef(p->doc, p->page) : 0;
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Page_advGetAnnotRef(JNIEnv*, jclass, jlong page, jlong annot) {
  auto p = writablePage(page);
  auto a = annotOf(p, annot);
  return apiAdvGetAnnotRef(a);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_Page_advReloadAnnot(JNIEnv*, jclass, jlong page, jlong annot) {
  auto p = writablePage(page);
  auto a = annotOf(p, annot);
  if (a != nullptr) p->doc->reloadAnnot(a);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_advReload(JNIEnv*, jclass, jlong page) {
  auto p = writablePage(page);
  if (p == nullptr || p->page == nullptr) return JNI_FALSE;
  // Other threads' calls with this handle (a render, objsStart) replay or
  // read the content the reload frees: the handle is this call's alone
  // until it is done (refused while another thread reloads or closes it).
  if (!parkHandle(page, handleType<PageHandle>())) return JNI_FALSE;
  bool reloaded = false;
  {
    std::lock_guard<std::recursive_mutex> annots(p->doc->annotsLock);
    // The characters, the reflow layout and the resource and annotation
    // handles of this page handle point into the content the reload frees:
    // they go first (later calls on them answer failure; objsStart and
    // reflowStart make new ones). Another holder of the page keeps such
    // records too, and the reload then refuses.
    dropPageRecords(p);
    reloaded = p->doc->reloadPage(p->page, true) != 0;
  }
  unparkHandle(page, handleType<PageHandle>());
  return reloaded ? JNI_TRUE : JNI_FALSE;
}

// ---- adv.Obj ----

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_adv_Obj_getType(JNIEnv*, jclass, jlong obj) {
  auto held = objOf(obj);
  return advGetType(held);
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_adv_Obj_dictGetItemCount(JNIEnv*, jclass, jlong obj) {
  auto held = objOf(obj);
  return advDictCount(held);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_adv_Obj_dictGetItemName(JNIEnv* env, jclass, jlong obj, jint index) {
  Utf8Text key;
  auto held = objOf(obj);
  if (!advDictKey(held, index, &key)) return nullptr;
  return newJavaString(env, key.get() != nullptr ? key.get() : "");
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_adv_Obj_dictGetItemByIndex(JNIEnv*, jclass, jlong obj, jint index) {
  auto held = objOf(obj);
  return childHandle(obj, advDictValueAt(held, index));
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_adv_Obj_dictGetItemByName(JNIEnv* env, jclass, jlong obj, jstring key) {
  auto v = objOf(obj);
  if (v == nullptr || key == nullptr) return 0;
  JavaUtf8 name(env, key);
  if (name.get() == nullptr) return 0;
  return childHandle(obj, advDictFind(v, name.get()));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_adv_Obj_dictSetItem(JNIEnv* env, jclass, jlong obj, jstring key) {
  auto v = objOf(obj);
  if (v == nullptr || key == nullptr) return;
  JavaUtf8 name(env, key);
  if (name.get() != nullptr) advDictSetNull(v, name.get());
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_adv_Obj_dictRemoveItem(JNIEnv* env, jclass, jlong obj, jstring key) {
  auto v = objOf(obj);
  if (v == nullptr || key == nullptr) return;
  JavaUtf8 name(env, key);
  if (name.get() != nullptr) advDictRemove(v, name.get());
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_adv_Obj_arrayGetItemCount(JNIEnv*, jclass, jlong obj) {
  auto held = objOf(obj);
  return advArrayCount(held);
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_adv_Obj_arrayGetItem(JNIEnv*, jclass, jlong obj, jint index) {
  auto held = objOf(obj);
  return childHandle(obj, advArrayItem(held, index));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_adv_Obj_arrayAppendItem(JNIEnv*, jclass, jlong obj) {
  auto held = objOf(obj);
  advArrayAppendNull(held);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_adv_Obj_arrayInsertItem(JNIEnv*, jclass, jlong obj, jint index) {
  auto held = objOf(obj);
  advArrayInsertNull(held, index);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_adv_Obj_arrayRemoveItem(JNIEnv*, jclass, jlong obj, jint index) {
  auto held = objOf(obj);
  advArrayRemove(held, index);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_adv_Obj_arrayClear(JNIEnv*, jclass, jlong obj) {
  auto held = objOf(obj);
  advArrayClear(held);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_adv_Obj_getBoolean(JNIEnv*, jclass, jlong obj) {
  auto held = objOf(obj);
  return advGetBoolean(held) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_adv_Obj_setBoolean(JNIEnv*, jclass, jlong obj, jboolean value) {
  auto held = objOf(obj);
  advSetBoolean(held, value != JNI_FALSE);
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_adv_Obj_getInt(JNIEnv*, jclass, jlong obj) {
  auto held = objOf(obj);
  return advGetInt(held);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_adv_Obj_setInt(JNIEnv*, jclass, jlong obj, jint value) {
  auto held = objOf(obj);
  advSetInt(held, value);
}

JNIEXPORT jfloat JNICALL Java_com_vexlor_pdf_adv_Obj_getReal(JNIEnv*, jclass, jlong obj) {
  auto held = objOf(obj);
  return advGetReal(held);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_adv_Obj_setReal(JNIEnv*, jclass, jlong obj, jfloat value) {
  auto held = objOf(obj);
  (void)advSetRealFloat(held, value);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_adv_Obj_getName(JNIEnv* env, jclass, jlong obj) {
  auto v = objOf(obj);
  if (v == nullptr || v->kind != KIND_NAME) return nullptr;
  return newJavaString(env, v->name != nullptr ? v->name : "");
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_adv_Obj_setName(JNIEnv* env, jclass, jlong obj, jstring value) {
  setFromUnits(env, obj, value, advSetNameUtf16);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_adv_Obj_getAsciiString(JNIEnv* env, jclass, jlong obj) {
  auto held = objOf(obj);
  return pdfText(env, held);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_adv_Obj_getTextString(JNIEnv* env, jclass, jlong obj) {
  auto held = objOf(obj);
  return pdfText(env, held);
}

JNIEXPORT jbyteArray JNICALL Java_com_vexlor_pdf_adv_Obj_getHexString(JNIEnv* env, jclass, jlong obj) {
  auto v = objOf(obj);
  if (v == nullptr || v->kind != KIND_STRING) return nullptr;
  static const uint8_t none = 0;
  return newByteArray(env, v->bytes != nullptr ? v->bytes : &none, v->bytes != nullptr ? v->length : 0);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_adv_Obj_setAsciiString(JNIEnv* env, jclass, jlong obj, jstring value) {
  setFromUnits(env, obj, value, advSetUtf8String);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_adv_Obj_setTextString(JNIEnv* env, jclass, jlong obj, jstring value) {
  setFromUnits(env, obj, value, advSetTextString);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_adv_Obj_setHexString(JNIEnv* env, jclass, jlong obj, jbyteArray value) {
  auto v = objOf(obj);
  if (v == nullptr) return;
  jsize n = 0;
  if (value != nullptr) {
    n = env->GetArrayLength(value);
    if (javaFailed(env) || n < 0) return;
  }
  MemBlock<uint8_t> bytes;
  if (!bytes.allocate(static_cast<size_t>(n) + 1)) return;
  if (n > 0 && !readBytes(env, value, bytes.get(), n)) return;
  advSetString(v, bytes.get(), n);
}

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_adv_Obj_getReference(JNIEnv*, jclass, jlong obj) {
  auto held = objOf(obj);
  return advGetReference(held);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_adv_Obj_setReference(JNIEnv*, jclass, jlong obj, jlong ref) {
  auto held = objOf(obj);
  (void)advSetReference(held, ref);
}

}  // extern "C"
