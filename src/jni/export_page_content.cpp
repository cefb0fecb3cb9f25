// PageContent exports: the builder of content-stream text, operator by
// operator. Nothing here touches a document except the text operations,
// which measure and write in a font (under its document's mutex).
#include <new>

#include "api/content_builder.h"
#include "base/mem_block.h"
#include "base/path.h"
#include "jni/jni_support.h"

using namespace vex;

namespace {

PageContent* contentOf(jlong handle) { return fromHandle<PageContent>(handle); }

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_PageContent_create(JNIEnv*, jclass) {
  return toHandle(new (std::nothrow) PageContent());
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_destroy(JNIEnv*, jclass, jlong content) {
  delete takeHandle<PageContent>(content);
}

#define VEX_CONTENT_OP0(method, call)                                                   \
  JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_##method(JNIEnv*, jclass, jlong h) { \
    if (PageContent* c = contentOf(h)) call(c);                                        \
  }
VEX_CONTENT_OP0(gsSave, contentGsSave)
VEX_CONTENT_OP0(gsRestore, contentGsRestore)
VEX_CONTENT_OP0(textBegin, contentTextBegin)
VEX_CONTENT_OP0(textEnd, contentTextEnd)
VEX_CONTENT_OP0(textNextLine, contentTextNextLine)
#undef VEX_CONTENT_OP0

// One-argument operators: a float or an int operand.
#define VEX_CONTENT_OP1(method, type, call)                                                        \
  JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_##method(JNIEnv*, jclass, jlong h, type v) { \
    if (PageContent* c = contentOf(h)) call(c, v);                                                \
  }
VEX_CONTENT_OP1(setStrokeWidth, jfloat, contentSetStrokeWidth)
VEX_CONTENT_OP1(setStrokeMiter, jfloat, contentSetStrokeMiter)
VEX_CONTENT_OP1(textSetCharSpace, jfloat, contentTextSetCharSpace)
VEX_CONTENT_OP1(textSetWordSpace, jfloat, contentTextSetWordSpace)
VEX_CONTENT_OP1(textSetLeading, jfloat, contentTextSetLeading)
VEX_CONTENT_OP1(textSetRise, jfloat, contentTextSetRise)
VEX_CONTENT_OP1(setStrokeCap, jint, contentSetStrokeCap)
VEX_CONTENT_OP1(setStrokeJoin, jint, contentSetStrokeJoin)
VEX_CONTENT_OP1(textSetHScale, jint, contentTextSetHScale)
VEX_CONTENT_OP1(textSetRenderMode, jint, contentTextSetRenderMode)
#undef VEX_CONTENT_OP1

JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_setFillColor(JNIEnv*, jclass, jlong h, jint color) {
  if (PageContent* c = contentOf(h)) contentSetFillColor(c, static_cast<uint32_t>(color));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_setStrokeColor(JNIEnv*, jclass, jlong h, jint color) {
  if (PageContent* c = contentOf(h)) contentSetStrokeColor(c, static_cast<uint32_t>(color));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_gsSet(JNIEnv*, jclass, jlong h, jlong gstate) {
  if (PageContent* c = contentOf(h)) c->setGState(fromHandle<ResourceEntry>(gstate));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_gsSetMatrix(JNIEnv*, jclass, jlong h, jlong matrix) {
  PageContent* c = contentOf(h);
  const Matrix* m = fromHandle<Matrix>(matrix);
  if (c != nullptr && m != nullptr) contentGsSetMatrix(c, *m);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_drawImage(JNIEnv*, jclass, jlong h, jlong image) {
  if (PageContent* c = contentOf(h)) c->drawImage(fromHandle<ResourceEntry>(image));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_drawForm(JNIEnv*, jclass, jlong h, jlong form) {
  if (PageContent* c = contentOf(h)) c->drawForm(fromHandle<ResourceEntry>(form));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_strokePath(JNIEnv*, jclass, jlong h, jlong path) {
  if (PageContent* c = contentOf(h)) contentStrokePath(c, fromHandle<PathData>(path));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_fillPath(JNIEnv*, jclass, jlong h, jlong path,
                                                                jboolean winding) {
  if (PageContent* c = contentOf(h)) contentFillPath(c, fromHandle<PathData>(path), winding != JNI_FALSE);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_clipPath(JNIEnv*, jclass, jlong h, jlong path,
                                                                jboolean winding) {
  if (PageContent* c = contentOf(h)) contentClipPath(c, fromHandle<PathData>(path), winding != JNI_FALSE);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_textMove(JNIEnv*, jclass, jlong h, jfloat x, jfloat y) {
  if (PageContent* c = contentOf(h)) contentTextMove(c, x, y);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_textSetFont(JNIEnv*, jclass, jlong h, jlong font, jfloat size) {
  if (PageContent* c = contentOf(h)) c->setFont(fromHandle<ResourceEntry>(font), size);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_drawText(JNIEnv* env, jclass, jlong h, jstring text) {
  PageContent* c = contentOf(h);
  if (c == nullptr || text == nullptr) return;
  JavaUtf16 units(env, text);
  if (units.get() != nullptr) apiContentDrawText(c, units.get());
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_PageContent_drawText2(JNIEnv* env, jclass, jlong h, jstring text,
                                                                 jint align, jfloat width) {
  PageContent* c = contentOf(h);
  if (c == nullptr || text == nullptr) return 0;
  JavaUtf16 units(env, text);
  return units.get() != nullptr ? apiContentDrawText2(c, units.get(), align, width) : 0;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_PageContent_drawText3(JNIEnv* env, jclass, jlong h, jstring text,
                                                                 jint align, jfloat width, jint limit) {
  PageContent* c = contentOf(h);
  if (c == nullptr || text == nullptr) return 0;
  JavaUtf16 units(env, text);
  return units.get() != nullptr ? apiContentDrawText3(c, units.get(), align, width, limit) : 0;
}

JNIEXPORT jfloatArray JNICALL Java_com_vexlor_pdf_PageContent_textGetSize(JNIEnv* env, jclass, jlong h, jlong font,
                                                                          jstring text, jfloat xSize, jfloat ySize,
                                                                          jfloat charSpace, jfloat wordSpace) {
  if (contentOf(h) == nullptr || text == nullptr) return nullptr;
  JavaUtf16 units(env, text);
  if (units.get() == nullptr) return nullptr;
  float size[2] = {0, 0};
  apiTextGetSize(fromHandle<ResourceEntry>(font), units.get(), xSize, ySize, charSpace, wordSpace, size);
  jfloatArray out = env->NewFloatArray(2);
  if (out == nullptr || javaFailed(env)) return nullptr;
  if (!writeFloats(env, out, size, 2)) return nullptr;
  return out;
}

}  // extern "C"
