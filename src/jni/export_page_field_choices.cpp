// Page exports of choice fields, check boxes, radio buttons and the reset
// and submit buttons, through their widgets. The submit data goes to Java
// whole.
#include "api/api_text.h"
#include "api/page_field_choices_api.h"
#include "base/grow_array.h"
#include "base/mem_block.h"
#include "jni/field_widget_call.h"

using namespace vex;

namespace {

// Gives null both for a failed getter and for text without data. The text comes by reference,
// which lets a caller run the getter in the same argument list that passes its buffer: the body
// reads the buffer after the arguments have been evaluated.
jstring utf8Result(JNIEnv* env, bool ok, const Utf8Text& text) {
  return ok && text.get() != nullptr ? newJavaString(env, text.get()) : nullptr;
}

using ItemGetter = bool (*)(DocHandle*, PdfAnnotBase*, int32_t, Utf8Text*);

// Common path of the combo and list getters for an item's text and its value; they differ in the
// function passed as get. The item index goes to that function unchecked, so the range rule is the
// getter's, and its false becomes null here.
jstring itemOf(JNIEnv* env, jlong page, jlong annot, jint item, ItemGetter get) {
  FieldCall c;
  if (!fieldCall(page, annot, false, &c)) return nullptr;
  Utf8Text text;
  return utf8Result(env, get(c.doc(), c.annot, item, &text), text);
}

using ItemInserter = bool (*)(DocHandle*, PdfAnnotBase*, int32_t, const uint16_t*, const uint16_t*);

// Insertion changes a read-only document in memory too (a later save
// decides); the value is required.
jboolean insertItem(JNIEnv* env, jlong page, jlong annot, jint item, jstring value, jstring text,
                    ItemInserter insert) {
  FieldCall c;
  if (value == nullptr || !fieldCall(page, annot, false, &c)) return JNI_FALSE;
  // Both holders must live until insert returns, since it gets bare pointers from them.
  JavaUtf16 v(env, value), t(env, text);
  // Only the value is tested: a null text stays a null pointer and goes on to insert, which must
  // accept an item without a separate text.
  if (v.get() == nullptr) return JNI_FALSE;
  return insert(c.doc(), c.annot, item, v.get(), t.get()) ? JNI_TRUE : JNI_FALSE;
}

// Callers join the lookup and the api call with &&, so the api function does not run on a
// FieldCall that was not filled.
jboolean truth(bool b) { return b ? JNI_TRUE : JNI_FALSE; }

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_getAnnotComboItemCount(JNIEnv*, jclass, jlong page, jlong annot) {
  FieldCall c;
  // A widget that cannot be looked up gives -1, which keeps it apart from a combo with 0 items.
  return fieldCall(page, annot, false, &c) ? apiGetAnnotComboItemCount(c.doc(), c.annot) : -1;
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotComboItem(JNIEnv* env, jclass, jlong page, jlong annot,
                                                                      jint item) {
  return itemOf(env, page, annot, item, apiGetAnnotComboItem);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotComboItemVal(JNIEnv* env, jclass, jlong page,
                                                                         jlong annot, jint item) {
  return itemOf(env, page, annot, item, apiGetAnnotComboItemVal);
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_getAnnotComboItemSel(JNIEnv*, jclass, jlong page, jlong annot) {
  FieldCall c;
  return fieldCall(page, annot, false, &c) ? apiGetAnnotComboItemSel(c.doc(), c.annot) : -1;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotComboItem(JNIEnv*, jclass, jlong page, jlong annot,
                                                                       jint item) {
  FieldCall c;
  // Choosing an item passes true to fieldCall to ask for a document that may be changed, unlike
  // adding or removing items, which pass false.
  return truth(fieldCall(page, annot, true, &c) && apiSetAnnotComboItem(c.doc(), c.annot, item));
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_removeAnnotComboItem(JNIEnv*, jclass, jlong page, jlong annot,
                                                                          jint item) {
  FieldCall c;
  // Passes false as insertion does, so an item can be removed in memory from a read-only document.
  return truth(fieldCall(page, annot, false, &c) && apiRemoveAnnotComboItem(c.doc(), c.annot, item));
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_insertAnnotComboItem(JNIEnv* env, jclass, jlong page,
                                                                          jlong annot, jint item, jstring value,
                                                                          jstring text) {
  return insertItem(env, page, annot, item, value, text, apiInsertAnnotComboItem);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_isAnnotListMultiSel(JNIEnv*, jclass, jlong page, jlong annot) {
  FieldCall c;
  return truth(fieldCall(page, annot, false, &c) && apiIsAnnotListMultiSel(c.doc(), c.annot));
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_getAnnotListItemCount(JNIEnv*, jclass, jlong page, jlong annot) {
  FieldCall c;
  return fieldCall(page, annot, false, &c) ? apiGetAnnotListItemCount(c.doc(), c.annot) : -1;
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotListItem(JNIEnv* env, jclass, jlong page, jlong annot,
                                                                     jint item) {
  return itemOf(env, page, annot, item, apiGetAnnotListItem);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotListItemVal(JNIEnv* env, jclass, jlong page,
                                                                        jlong annot, jint item) {
  return itemOf(env, page, annot, item, apiGetAnnotListItemVal);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_removeAnnotListItem(JNIEnv*, jclass, jlong page, jlong annot,
                                                                         jint item) {
  FieldCall c;
  return truth(fieldCall(page, annot, false, &c) && apiRemoveAnnotListItem(c.doc(), c.annot, item));
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_insertAnnotListItem(JNIEnv* env, jclass, jlong page,
                                                                         jlong annot, jint item, jstring value,
                                                                         jstring text) {
  return insertItem(env, page, annot, item, value, text, apiInsertAnnotListItem);
}

JNIEXPORT jintArray JNICALL Java_com_vexlor_pdf_Page_getAnnotListSels(JNIEnv* env, jclass, jlong page, jlong annot) {
  FieldCall c;
  // Null is kept for failure; a list with nothing selected gives an array of length 0.
  if (!fieldCall(page, annot, false, &c)) return nullptr;
  GrowArray<int32_t> sels;
  apiGetAnnotListSels(c.doc(), c.annot, &sels);
  jintArray out = env->NewIntArray(sels.size());
  // A failed allocation leaves a Java exception pending, so the method returns before making
  // another JNI call.
  if (out == nullptr || javaFailed(env)) return nullptr;
  // The write is skipped for an empty array, whose data pointer need not point at anything. The
  // cast works because jint and int32_t are both signed 32-bit integers.
  if (sels.size() > 0 && !writeInts(env, out, reinterpret_cast<const jint*>(sels.data()), sels.size())) return nullptr;
  return out;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotListSels(JNIEnv* env, jclass, jlong page, jlong annot,
                                                                      jintArray items) {
  FieldCall c;
  if (items == nullptr || !fieldCall(page, annot, true, &c)) return JNI_FALSE;
  const jsize n = env->GetArrayLength(items);
  if (javaFailed(env) || n < 0) return JNI_FALSE;
  MemBlock<jint> sels;
  // One spare element keeps the block from having size 0 when the array is empty: 0 items allocate
  // 1 element, 3 items allocate 4. The addition is done in size_t, so the largest jsize does not
  // overflow it.
  if (!sels.allocate(static_cast<size_t>(n) + 1)) return JNI_FALSE;
  if (n > 0 && !readInts(env, items, sels.get(), n)) return JNI_FALSE;
  // The count is n and not the size of the block, so the spare element is not taken for a
  // selection.
  return truth(apiSetAnnotListSels(c.doc(), c.annot, reinterpret_cast<const int32_t*>(sels.get()), n));
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_getAnnotCheckStatus(JNIEnv*, jclass, jlong page, jlong annot) {
  FieldCall c;
  if (!fieldCall(page, annot, false, &c)) return -1;
  // checkStatusCode turns the api's status into the number Java sees; a failed lookup has already
  // returned -1.
  return checkStatusCode(apiGetAnnotCheckStatus(c.doc(), c.annot));
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotCheckValue(JNIEnv*, jclass, jlong page, jlong annot,
                                                                        jboolean check) {
  FieldCall c;
  // Any nonzero jboolean counts as checked, since it is compared with JNI_FALSE and not with
  // JNI_TRUE.
  return truth(fieldCall(page, annot, false, &c) && apiSetAnnotCheckValue(c.doc(), c.annot, check != JNI_FALSE));
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotRadio(JNIEnv*, jclass, jlong page, jlong annot) {
  FieldCall c;
  return truth(fieldCall(page, annot, true, &c) && apiSetAnnotRadio(c.doc(), c.annot));
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_getAnnotReset(JNIEnv*, jclass, jlong page, jlong annot) {
  FieldCall c;
  return truth(fieldCall(page, annot, false, &c) && apiGetAnnotReset(c.doc(), c.annot));
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotReset(JNIEnv*, jclass, jlong page, jlong annot) {
  FieldCall c;
  return truth(fieldCall(page, annot, true, &c) && apiSetAnnotReset(c.doc(), c.annot));
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotSubmitTarget(JNIEnv* env, jclass, jlong page,
                                                                         jlong annot) {
  FieldCall c;
  if (!fieldCall(page, annot, false, &c)) return nullptr;
  Utf8Text target;
  return utf8Result(env, apiGetAnnotSubmitTarget(c.doc(), c.annot, &target), target);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotSubmitPara(JNIEnv* env, jclass, jlong page, jlong annot) {
  FieldCall c;
  if (!fieldCall(page, annot, false, &c)) return nullptr;
  Utf16Text data;
  if (!apiGetAnnotSubmitPara(c.doc(), c.annot, &data) || data.get() == nullptr) return nullptr;
  // The length goes along with the units, so a 0 unit inside the data does not end the Java string
  // early.
  return newJavaStringUtf16(env, data.get(), data.length());
}

}  // extern "C"
