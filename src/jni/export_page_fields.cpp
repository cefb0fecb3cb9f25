// Page exports of form fields through their widgets: kind, flags, names,
// scripts, the text of text fields and FreeText boxes, and signature fields.
// Names and texts go to Java whole.
#include "api/api_text.h"
#include "api/doc_sign.h"
#include "api/page_fields_api.h"
#include "base/grow_array.h"
#include "document/pages/form_xobject.h"
#include "fonts/pdf_font.h"
#include "forms/signature_record.h"
#include "jni/field_widget_call.h"

using namespace vex;

namespace {

jstring utf8Result(JNIEnv* env, bool ok, const Utf8Text& text) {
  return ok && text.get() != nullptr ? newJavaString(env, text.get()) : nullptr;
}

using NameGetter = int32_t (*)(DocHandle*, PdfAnnotBase*, Utf16Text*);

// Common path of the four field name exports, which differ in the getter passed. A getter result
// of zero or less is taken as no name, so an empty name reaches Java as null and not as an empty
// string.
jstring nameOf(JNIEnv* env, jlong page, jlong annot, NameGetter get) {
  FieldCall c;
  if (!fieldCall(page, annot, false, &c)) return nullptr;
  Utf16Text name;
  if (get(c.doc(), c.annot, &name) <= 0 || name.get() == nullptr) return nullptr;
  return newJavaStringUtf16(env, name.get(), name.length());
}

// A Java text as units with a terminating 0, cut to maxLen units without
// splitting a character; false for a null string.
bool cutText(JNIEnv* env, jstring s, int32_t maxLen, GrowArray<uint16_t>* out) {
  JavaUtf16 units(env, s);
  if (units.get() == nullptr) return false;
  // n can fall below maxLen: with maxLen 4 and a surrogate pair in the fourth and fifth units,
  // cutting at 4 would split the pair, so n is 3.
  const int32_t n = maxLenCut(units.get(), units.length(), maxLen);
  // The reserve covers n units and the terminator, 4 for an n of 3, added in 64 bits so that n + 1
  // cannot overflow. The terminating 0 matters because setEditText hands over the bare pointer
  // without a length.
  return out->reserve(static_cast<int64_t>(n) + 1) && out->appendRange(units.get(), n) && out->append(0);
}

// Writes a field's value and, when shown is given, a separate display text. The widget is looked
// up first because the length limit is read from its field, and both texts are cut to that limit
// before the api call.
jboolean setEditText(JNIEnv* env, jlong page, jlong annot, jstring text, jstring shown) {
  FieldCall c;
  if (!fieldCall(page, annot, true, &c)) return JNI_FALSE;
  const int32_t maxLen = apiGetAnnotEditMaxlen(c.doc(), c.annot);
  GrowArray<uint16_t> value, display;
  // A null Java text leaves hasValue false and reaches the api as a null pointer, which keeps it
  // distinct from an empty text, whose buffer holds just the terminating 0.
  const bool hasValue = cutText(env, text, maxLen, &value);
  const bool hasShown = shown != nullptr && cutText(env, shown, maxLen, &display);
  // value and display own the units behind these pointers, so they must stay in scope until the
  // call returns.
  return apiSetAnnotEditText(c.doc(), c.annot, hasValue ? value.data() : nullptr,
                             hasShown ? display.data() : nullptr)
             ? JNI_TRUE
             : JNI_FALSE;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_getAnnotFieldType(JNIEnv*, jclass, jlong page, jlong annot) {
  FieldCall c;
  // A failed lookup gives 0 here, while some other getters in this block, such as the edit type,
  // use -1.
  return fieldCall(page, annot, false, &c) ? apiGetAnnotFieldType(c.doc(), c.annot) : 0;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_getAnnotFieldFlag(JNIEnv*, jclass, jlong page, jlong annot) {
  FieldCall c;
  return fieldCall(page, annot, false, &c) ? apiGetAnnotFieldFlag(c.doc(), c.annot) : 0;
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotFieldName(JNIEnv* env, jclass, jlong page, jlong annot) {
  return nameOf(env, page, annot, apiGetAnnotFieldName);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotFieldNameWithoutNO(JNIEnv* env, jclass, jlong page,
                                                                               jlong annot) {
  return nameOf(env, page, annot, apiGetAnnotFieldNameWithoutNO);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotFieldFullName(JNIEnv* env, jclass, jlong page,
                                                                          jlong annot) {
  return nameOf(env, page, annot, apiGetAnnotFieldFullName);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotFieldFullName2(JNIEnv* env, jclass, jlong page,
                                                                           jlong annot) {
  return nameOf(env, page, annot, apiGetAnnotFieldFullName2);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotFieldJS(JNIEnv* env, jclass, jlong page, jlong annot,
                                                                    jint idx) {
  FieldCall c;
  if (!fieldCall(page, annot, false, &c)) return nullptr;
  Utf8Text script;
  return utf8Result(env, apiGetAnnotFieldJS(c.doc(), c.annot, idx, &script), script);
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotAdditionalJS(JNIEnv* env, jclass, jlong page,
                                                                         jlong annot, jint idx) {
  FieldCall c;
  if (!fieldCall(page, annot, false, &c)) return nullptr;
  Utf8Text script;
  return utf8Result(env, apiGetAnnotAdditionalJS(c.doc(), c.annot, idx, &script), script);
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_getAnnotEditType(JNIEnv*, jclass, jlong page, jlong annot) {
  FieldCall c;
  return fieldCall(page, annot, false, &c) ? apiGetAnnotEditType(c.doc(), c.annot) : -1;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_getAnnotEditMaxlen(JNIEnv*, jclass, jlong page, jlong annot) {
  FieldCall c;
  return fieldCall(page, annot, false, &c) ? apiGetAnnotEditMaxlen(c.doc(), c.annot) : 0;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_getAnnotEditTextRect(JNIEnv* env, jclass, jlong page,
                                                                          jlong annot, jfloatArray rect) {
  FieldCall c;
  // The array is checked first, so a call with nowhere to write ends before the lookup.
  if (rect == nullptr || !fieldCall(page, annot, false, &c)) return JNI_FALSE;
  FixedRect r;
  if (!apiGetAnnotEditTextRect(c.doc(), c.page->page, c.annot, &r)) return JNI_FALSE;
  // Written in the order x0, y0, x1, y1 and after the api has succeeded, so a failed api call
  // leaves the Java array as it was.
  const float v[4] = {fixedToJFloat(r.x0), fixedToJFloat(r.y0), fixedToJFloat(r.x1), fixedToJFloat(r.y1)};
  return writeFloats(env, rect, v, 4) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jfloat JNICALL Java_com_vexlor_pdf_Page_getAnnotEditTextSize(JNIEnv*, jclass, jlong page, jlong annot) {
  FieldCall c;
  return fieldCall(page, annot, false, &c) ? fixedToJFloat(apiGetAnnotEditTextSize(c.doc(), c.annot)) : 0;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotEditTextSize(JNIEnv*, jclass, jlong page, jlong annot,
                                                                          jfloat size) {
  FieldCall c;
  // The true asks for a document that may be changed; the setters and the signing export pass it,
  // the getters pass false.
  if (!fieldCall(page, annot, true, &c)) return JNI_FALSE;
  return apiSetAnnotEditTextSize(c.doc(), c.annot, floatToFixed(size)) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_getAnnotEditTextAlign(JNIEnv*, jclass, jlong page, jlong annot) {
  FieldCall c;
  return fieldCall(page, annot, false, &c) ? apiGetAnnotEditTextAlign(c.doc(), c.annot) : -1;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotEditTextAlign(JNIEnv*, jclass, jlong page, jlong annot,
                                                                           jint align) {
  FieldCall c;
  if (!fieldCall(page, annot, true, &c)) return JNI_FALSE;
  return apiSetAnnotEditTextAlign(c.doc(), c.annot, align) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_com_vexlor_pdf_Page_getAnnotEditText(JNIEnv* env, jclass, jlong page, jlong annot) {
  FieldCall c;
  if (!fieldCall(page, annot, false, &c)) return nullptr;
  Utf8Text text;
  return utf8Result(env, apiGetAnnotEditText(c.doc(), c.annot, &text), text);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotEditText(JNIEnv* env, jclass, jlong page, jlong annot,
                                                                      jstring text) {
  // Without a shown text the display pointer is null, and what the widget displays is left to the
  // api.
  return setEditText(env, page, annot, text, nullptr);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotEditText2(JNIEnv* env, jclass, jlong page, jlong annot,
                                                                       jstring text, jstring shown) {
  return setEditText(env, page, annot, text, shown);
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotEditFont(JNIEnv*, jclass, jlong page, jlong annot,
                                                                      jlong font) {
  FieldCall c;
  // A zero handle is refused, so passing 0 does not clear the field's font.
  if (font == 0 || !fieldCall(page, annot, true, &c)) return JNI_FALSE;
  auto held = fromHandle<PdfFont>(font);
  return apiSetAnnotEditFont(c.doc(), c.annot, held) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_getAnnotEditTextColor(JNIEnv*, jclass, jlong page, jlong annot) {
  FieldCall c;
  // The unsigned 32-bit colour keeps its bits in the Java int, so 0xFF000000 arrives as -16777216.
  // A failed lookup gives 0, which Java cannot tell from a colour of 0.
  return fieldCall(page, annot, false, &c) ? static_cast<jint>(apiGetAnnotEditTextColor(c.doc(), c.annot)) : 0;
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_setAnnotEditTextColor(JNIEnv*, jclass, jlong page, jlong annot,
                                                                           jint color) {
  FieldCall c;
  if (!fieldCall(page, annot, true, &c)) return JNI_FALSE;
  return apiSetAnnotEditTextColor(c.doc(), c.annot, static_cast<uint32_t>(color)) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_getAnnotSignStatus(JNIEnv*, jclass, jlong page, jlong annot) {
  FieldCall c;
  return fieldCall(page, annot, false, &c) ? apiGetAnnotSignStatus(c.doc(), c.annot) : -1;
}

// The record belongs to the field of a widget of this page: the handle ends
// with the page handle.
JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_Page_getAnnotSign(JNIEnv*, jclass, jlong page, jlong annot) {
  FieldCall c;
  if (!fieldCall(page, annot, false, &c)) return 0;
  return toHandle(apiGetAnnotSign(c.doc(), c.annot), c.page);
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_Page_signAnnotField(JNIEnv* env, jclass, jlong page, jlong annot,
                                                                jlong form, jstring certFile, jstring password,
                                                                jstring name, jstring reason, jstring location,
                                                                jstring contact) {
  FieldCall c;
  // A missing certificate path and a widget that cannot be looked up share one code, so Java
  // cannot tell the two apart by the result.
  if (certFile == nullptr || !fieldCall(page, annot, true, &c)) return SIGN_MISSING_ARGUMENT;
  JavaUtf8 path(env, certFile);
  JavaUtf8 secret(env, password, true);
  // These holders must outlive the signing call, because texts stores bare pointers from them.
  // Only the certificate path is tested below; the other strings go on as they are, null or not.
  JavaUtf8 n(env, name), re(env, reason), loc(env, location), con(env, contact);
  if (path.get() == nullptr) return SIGN_MISSING_ARGUMENT;
  SignTexts texts;
  texts.name = n.get();
  texts.reason = re.get();
  texts.location = loc.get();
  texts.contact = con.get();
  // Signing reloads the field's record: a handle to the old one must not
  // outlive it.
  SignatureRecord* before = apiGetAnnotSign(c.doc(), c.annot);
  auto held = fromHandleOf<FormXObject>(form, c.doc());
  const int32_t result = apiSignAnnotField(c.doc(), c.annot, held, path.get(), secret.get(), texts);
  // SIGN_DONE drops the old handle without comparing. After another result it is dropped when the
  // field now answers with a different record, which covers a signing that failed after the
  // reload; if the record is the same, Java's handle stays usable. The old pointer is compared and
  // not dereferenced here, as its object may be gone. A field that had no record before has no
  // handle to drop.
  if (before != nullptr && (result == SIGN_DONE || apiGetAnnotSign(c.doc(), c.annot) != before))
    forgetHandle(before);
  return result;
}

}  // extern "C"
