// Page exports that create links, stamps, attachments, rich media and the
// annotation of a handwriting canvas. Each answers false for an absent
// handle, array or string, and on a read-only document, before any work;
// rectangles are float[4] {x0, y0, x1, y1} in page coordinates.
#include <jni.h>

#include <memory>

#include "api/doc_handle.h"
#include "api/named_resource.h"
#include "api/page_annot_create_links.h"
#include "api/page_annot_create_marks.h"
#include "api/page_handle.h"
#include "base/path.h"
#include "jni/hwriting_annot.h"
#include "jni/jni_support.h"
#include "raster/raster32.h"
#include "viewer/hwriting_canvas.h"

using namespace vex;

namespace {

bool readRect(JNIEnv* env, jfloatArray rect, FixedRect* out) {
  float v[4];
  if (!readFloats(env, rect, v, 4)) return false;
  *out = {floatToFixed(v[0]), floatToFixed(v[1]), floatToFixed(v[2]), floatToFixed(v[3])};
  return true;
}

jboolean answer(bool done) { return done ? JNI_TRUE : JNI_FALSE; }

// The object number of an image the page's document made (Document.newImage*),
// 0 for a null page, or a handle that is no image of that document.
int32_t imageOf(const HandleUse<PageHandle>& p, jlong image) {
  if (p == nullptr) return 0;
  auto m = fromHandleOf<MadeObject>(image, p->doc);
  return m != nullptr && m->kind == MadeKind::Image ? m->ref.objNum : 0;
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnotGoto(JNIEnv* env, jclass, jlong page, jfloatArray rect,
                                                                 jint destPage, jfloat top) {
  auto p = editablePage(page);
  FixedRect r;
  if (p == nullptr || !readRect(env, rect, &r)) return JNI_FALSE;
  return answer(apiAddAnnotGoto(p->doc, p->page, r, destPage, floatToFixed(top)));
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnotURI(JNIEnv* env, jclass, jlong page, jfloatArray rect,
                                                                jstring uri) {
  auto p = editablePage(page);
  FixedRect r;
  if (p == nullptr || uri == nullptr || !readRect(env, rect, &r)) return JNI_FALSE;
  const JavaUtf8 text(env, uri);
  if (text.get() == nullptr) return JNI_FALSE;
  return answer(apiAddAnnotURI(p->doc, p->page, r, text.get()));
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnotStamp(JNIEnv* env, jclass, jlong page, jfloatArray rect,
                                                                  jint icon) {
  auto p = editablePage(page);
  FixedRect r;
  if (p == nullptr || !readRect(env, rect, &r)) return JNI_FALSE;
  return answer(apiAddAnnotStamp(p->doc, p->page, r, icon));
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnotAttachment(JNIEnv* env, jclass, jlong page, jstring path,
                                                                       jint icon, jfloatArray rect) {
  auto p = editablePage(page);
  FixedRect r;
  if (p == nullptr || path == nullptr || !readRect(env, rect, &r)) return JNI_FALSE;
  const JavaUtf8 file(env, path);
  if (file.get() == nullptr) return JNI_FALSE;
  return answer(apiAddAnnotAttachment(p->doc, p->page, file.get(), icon, r));
}

JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnotBitmap(JNIEnv* env, jclass, jlong page, jlong image,
                                                                   jfloatArray rect) {
  auto p = editablePage(page);
  FixedRect r;
  const int32_t objNum = imageOf(p, image);
  if (objNum == 0 || !readRect(env, rect, &r)) return JNI_FALSE;
  return answer(apiAddAnnotBitmap(p->doc, p->page, objNum, r));
}

// A null player path means no player, as an empty one does.
JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnotRichMedia(JNIEnv* env, jclass, jlong page,
                                                                      jstring playerPath, jstring contentPath,
                                                                      jint type, jlong image, jfloatArray rect) {
  auto p = editablePage(page);
  FixedRect r;
  const int32_t objNum = imageOf(p, image);
  if (objNum == 0 || contentPath == nullptr || !readRect(env, rect, &r)) return JNI_FALSE;
  const JavaUtf8 content(env, contentPath);
  const JavaUtf8 player(env, playerPath);
  // A player string that cannot be taken (a NUL inside, too long) is not
  // silently dropped.
  if (content.get() == nullptr || (playerPath != nullptr && player.get() == nullptr)) return JNI_FALSE;
  return answer(apiAddAnnotRichMedia(p->doc, p->page, player.get(), content.get(), type, objNum, r));
}

// A constant-width pen gives an Ink annotation of the strokes' centre lines,
// any other an image stamp of the ink; both mapped from the view's bitmap
// (the canvas at orgx, orgy in it) through the inverse of matrix.
JNIEXPORT jboolean JNICALL Java_com_vexlor_pdf_Page_addAnnotHWriting(JNIEnv*, jclass, jlong page, jlong matrix,
                                                                     jlong hwriting, jfloat orgx, jfloat orgy) {
  auto p = editablePage(page);
  auto m = fromHandle<Matrix>(matrix);
  auto canvas = fromHandle<HWritingCanvas>(hwriting);
  if (p == nullptr || m == nullptr || canvas == nullptr) return JNI_FALSE;
  const Fixed26 ox = floatToFixed(orgx), oy = floatToFixed(orgy);
  // Numbers that would leave the limit on the way to page coordinates are
  // refused before anything is made (the mapping would wrap them).
  if (!handwritingWithinLimit(*canvas, *m, ox, oy)) return JNI_FALSE;
  if (handwritingIsInk(*canvas)) {
    PathData path;
    pathInit(path);
    Fixed26 width = 0;
    const bool done = handwritingInkPath(*canvas, *m, ox, oy, path, width) &&
                      apiAddAnnotInk(p->doc, p->page, &path, canvas->colour(), width);
    pathReset(path);
    return answer(done);
  }
  FixedRect r;
  std::unique_ptr<Raster32> image = handwritingImage(*canvas, *m, ox, oy, r);
  if (image == nullptr) return JNI_FALSE;
  // Bytes B, G, R, A: the colour bytes swapped into R, G, B; the coverage
  // as a soft mask; interpolated.
  const int32_t number = p->doc->newImage(image.get(), 1, 1, 1);
  if (number == 0) return JNI_FALSE;
  return answer(apiAddAnnotBitmap(p->doc, p->page, number, r));
}

}  // extern "C"
