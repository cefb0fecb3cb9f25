// PageContent exports: the builder of content-stream text, operator by
// operator. Nothing here touches a document except the operations that name
// a resource (a font, graphics state, image or form of a page or a form),
// which find it again in its page's or form's resources under its
// document's mutex. The resource's page or form may close (and free it)
// while the builder lives: the builder keeps the font's handle, and a text
// operation whose font went answers failure instead of following it.
#include <new>

#include "api/content_builder.h"
#include "base/mem_block.h"
#include "base/path.h"
#include "jni/jni_support.h"

using namespace vex;

namespace {

// The result is a plain pointer that holds nothing, so it must not be kept past the call, and the
// builder must not be destroyed while another call is using it. Callers test it for null.
ContentBuilder* contentOf(jlong handle) { return fromHandle<ContentBuilder>(handle); }

// The builder's font resource, held for the call, while its page or form
// and its document are open; otherwise the builder forgets it (its text
// operations then answer failure) and the hold is empty.
HandleUse<NamedResource> liveFont(ContentBuilder* c) {
  // The font is found again from the stored handle, never through c->font, because that pointer
  // may refer to a resource that has been freed. Both fields are cleared together, so later text
  // operations keep failing until textSetFont succeeds again.
  auto font = fromHandle<NamedResource>(c->fontHandle);
  if (font == nullptr) {
    c->font = nullptr;
    c->fontHandle = 0;
  }
  return font;
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_vexlor_pdf_PageContent_create(JNIEnv*, jclass) {
  // The nothrow form turns a failed allocation into a null pointer instead of a C++ exception,
  // which must not leave a JNI function. The builder lives until its handle is passed to destroy.
  return toHandle(new (std::nothrow) ContentBuilder());
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_destroy(JNIEnv*, jclass, jlong content) {
  // Deleting a null pointer does nothing, so no test is needed when takeHandle gives back null.
  delete takeHandle<ContentBuilder>(content);
}

// The method name is pasted into the exported symbol and must match the Java native method
// exactly. For instance, gsSave with contentGsSave defines Java_com_vexlor_pdf_PageContent_gsSave,
// which calls contentGsSave(c), or does nothing when there is no builder.
#define VEX_CONTENT_OP0(method, call)                                                   \
  JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_##method(JNIEnv*, jclass, jlong h) { \
    if (auto c = contentOf(h)) call(c);                                        \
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
    if (auto c = contentOf(h)) (void)call(c, v);                                          \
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
  if (auto c = contentOf(h)) contentSetFillColor(c, static_cast<uint32_t>(color));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_setStrokeColor(JNIEnv*, jclass, jlong h, jint color) {
  if (auto c = contentOf(h)) contentSetStrokeColor(c, static_cast<uint32_t>(color));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_gsSet(JNIEnv*, jclass, jlong h, jlong gstate) {
  auto held = fromHandle<NamedResource>(gstate);
  // Graphics states, images and forms share the handle type NamedResource, so the kind passed here
  // is what states which of them this operation expects. The result is dropped because the Java
  // method returns void, so the caller gets no sign of a refusal.
  if (auto c = contentOf(h)) (void)apiContentUseResource(c, held, ResourceKind::GState);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_gsSetMatrix(JNIEnv*, jclass, jlong h, jlong matrix) {
  auto c = contentOf(h);
  auto m = fromHandle<Matrix>(matrix);
  // Both handles must resolve; with either missing, the builder is left as it was.
  if (c != nullptr && m != nullptr) contentGsSetMatrix(c, *m);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_drawImage(JNIEnv*, jclass, jlong h, jlong image) {
  auto held = fromHandle<NamedResource>(image);
  if (auto c = contentOf(h)) (void)apiContentUseResource(c, held, ResourceKind::Image);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_drawForm(JNIEnv*, jclass, jlong h, jlong form) {
  auto held = fromHandle<NamedResource>(form);
  if (auto c = contentOf(h)) (void)apiContentUseResource(c, held, ResourceKind::Form);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_strokePath(JNIEnv*, jclass, jlong h, jlong path) {
  // Only the builder is tested here; the path pointer goes on as looked up, so contentStrokePath
  // has to deal with a null one. The fill and clip exports do the same.
  if (auto c = contentOf(h)) contentStrokePath(c, fromHandle<PathData>(path));
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_fillPath(JNIEnv*, jclass, jlong h, jlong path,
                                                                jboolean winding) {
  if (auto c = contentOf(h)) contentFillPath(c, fromHandle<PathData>(path), winding != JNI_FALSE);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_clipPath(JNIEnv*, jclass, jlong h, jlong path,
                                                                jboolean winding) {
  if (auto c = contentOf(h)) contentClipPath(c, fromHandle<PathData>(path), winding != JNI_FALSE);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_textMove(JNIEnv*, jclass, jlong h, jfloat x, jfloat y) {
  if (auto c = contentOf(h)) (void)contentTextMove(c, x, y);
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_textSetFont(JNIEnv*, jclass, jlong h, jlong font, jfloat size) {
  auto held = fromHandle<NamedResource>(font);
  ContentBuilder* c = contentOf(h);
  // The handle is recorded only once the font has been accepted, so a refused font leaves the
  // earlier fontHandle in place. It has to be stored because the hold in this function ends with
  // the call, and liveFont later starts from that number.
  if (c != nullptr && apiContentSetFont(c, held, size)) c->fontHandle = font;
}

JNIEXPORT void JNICALL Java_com_vexlor_pdf_PageContent_drawText(JNIEnv* env, jclass, jlong h, jstring text) {
  ContentBuilder* c = contentOf(h);
  if (c == nullptr || text == nullptr) return;
  // The hold stays in scope until the text has been drawn, so it must not be shortened to just the
  // test. Since this runs before the string is converted, a font that is gone is forgotten even if
  // the conversion then fails.
  auto font = liveFont(c);
  JavaUtf16 units(env, text);
  if (font != nullptr && units.get() != nullptr) (void)apiContentDrawText(c, font, units.get());
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_PageContent_drawText2(JNIEnv* env, jclass, jlong h, jstring text,
                                                                 jint align, jfloat width) {
  ContentBuilder* c = contentOf(h);
  if (c == nullptr || text == nullptr) return 0;
  auto font = liveFont(c);
  JavaUtf16 units(env, text);
  // A missing builder, a null text, a font that is gone and a failed conversion are all answered
  // with 0, so the caller cannot tell them apart.
  return font != nullptr && units.get() != nullptr ? apiContentDrawText2(c, font, units.get(), align, width) : 0;
}

JNIEXPORT jint JNICALL Java_com_vexlor_pdf_PageContent_drawText3(JNIEnv* env, jclass, jlong h, jstring text,
                                                                 jint align, jfloat width, jint limit) {
  ContentBuilder* c = contentOf(h);
  if (c == nullptr || text == nullptr) return 0;
  auto font = liveFont(c);
  JavaUtf16 units(env, text);
  return font != nullptr && units.get() != nullptr ? apiContentDrawText3(c, font, units.get(), align, width, limit)
                                                   : 0;
}

JNIEXPORT jfloatArray JNICALL Java_com_vexlor_pdf_PageContent_textGetSize(JNIEnv* env, jclass, jlong h, jlong font,
                                                                          jstring text, jfloat xSize, jfloat ySize,
                                                                          jfloat charSpace, jfloat wordSpace) {
  // The builder is only checked for existence. The font to measure with comes from the argument,
  // so measuring neither needs nor changes the font set by textSetFont.
  if (contentOf(h) == nullptr || text == nullptr) return nullptr;
  JavaUtf16 units(env, text);
  if (units.get() == nullptr) return nullptr;
  float size[2] = {0, 0};
  auto held = fromHandle<NamedResource>(font);
  if (!apiTextGetSize(held, units.get(), xSize, ySize, charSpace, wordSpace, size)) return nullptr;
  jfloatArray out = env->NewFloatArray(2);
  // NewFloatArray gives null with a Java exception pending when memory runs out; returning at once
  // lets that exception reach the caller, as few JNI calls are allowed while one is pending.
  if (out == nullptr || javaFailed(env)) return nullptr;
  if (!writeFloats(env, out, size, 2)) return nullptr;
  return out;
}

}  // extern "C"
