// Document services of the API layer: forwarders to the object creators
// under the document mutex, the lazily built form object, page import, CID
// fonts, and page rotation and box changes that keep the size cache in step.
#include <cstring>
#include <new>

#include "api/doc_handle.h"
#include "document/copy/import_context.h"
#include "document/create/image_objects.h"
#include "document/create/new_objects.h"
#include "document/file/mutex_hold.h"
#include "document/file/object_store.h"
#include "document/pages/page_tree.h"
#include "document/pages/pdf_page.h"
#include "document/services/font_services.h"
#include "document/services/form_services.h"
#include "fonts/pdf_font.h"
#include "raster/raster32.h"
#include "security/security_handler.h"

namespace vex {

EncryptorBase* DocHandle::newEncryptor() {
  if (core.security == nullptr || core.security->kind != 1) return nullptr;
  return core.security->createEncryptor();
}

int32_t DocHandle::setGStateFillAlpha(int32_t objNum, int32_t alpha) {
  MutexHold hold(&mutex);
  vex::setGStateFillAlpha(&core, ObjectRef{objNum, 0}, alpha);
  return 0;
}

int32_t DocHandle::setGStateStrokeAlpha(int32_t objNum, int32_t alpha) {
  MutexHold hold(&mutex);
  vex::setGStateStrokeAlpha(&core, ObjectRef{objNum, 0}, alpha);
  return 0;
}

int32_t DocHandle::setGStateStrokeDash(int32_t objNum, const float* dash, int32_t count, float phase) {
  MutexHold hold(&mutex);
  vex::setGStateDash(&core, ObjectRef{objNum, 0}, dash, count, phase);
  return 0;
}

int32_t DocHandle::setGStateBlendMode(int32_t objNum, int32_t mode) {
  MutexHold hold(&mutex);
  vex::setGStateBlendMode(&core, ObjectRef{objNum, 0}, mode);
  return 0;
}

int32_t DocHandle::newGState() {
  MutexHold hold(&mutex);
  return vex::newGState(&core).objNum;
}

Fixed26 DocHandle::getFontAscent(const PdfFont* font) { return font != nullptr ? font->descriptor.ascent / 1000 : 0; }

Fixed26 DocHandle::getFontDescent(const PdfFont* font) { return font != nullptr ? font->descriptor.descent / 1000 : 0; }

PdfFont* DocHandle::newFontCID(const char* name, int32_t style) {
  if (name == nullptr) return nullptr;
  // A face whose name carries the style is not emboldened or slanted again.
  int32_t cleared = style;
  if (std::strstr(name, "Bold") != nullptr) cleared &= ~1;
  if (std::strstr(name, "Italic") != nullptr) cleared &= ~2;
  MutexHold hold(&mutex);
  FontServices* fonts = core.services().fonts();
  PdfFontBase* font =
      (style & 0x10) != 0 ? fonts->newFontCIDVertical(&core, name, cleared) : fonts->newFontCID(&core, name, cleared);
  return static_cast<PdfFont*>(font);
}

int32_t DocHandle::newImageJPEG(const char* path, int32_t flag) {
  MutexHold hold(&mutex);
  return newImageJpegFile(&core, path, flag != 0).objNum;
}

int32_t DocHandle::newImageJPEGByArray(const uint8_t* bytes, int32_t length, int32_t flag) {
  MutexHold hold(&mutex);
  return newImageJpegData(&core, bytes, length, flag != 0).objNum;
}

int32_t DocHandle::newImageJPX(const char* path, int32_t flag) {
  MutexHold hold(&mutex);
  return newImageJpx(&core, path, flag != 0).objNum;
}

// The first two flags reach the creators in exchanged order.
int32_t DocHandle::newImage(Raster32* bitmap, int32_t a, int32_t b, int32_t c) {
  MutexHold hold(&mutex);
  return newImageFromBitmap(&core, bitmap, b != 0, a != 0, c != 0).objNum;
}

int32_t DocHandle::newImage2(Raster32* bitmap, int32_t a, int32_t b, int32_t c) {
  MutexHold hold(&mutex);
  return newImageFromBitmapMatte(&core, bitmap, b != 0, static_cast<uint32_t>(a), c != 0).objNum;
}

FormXObject* DocHandle::newForm() {
  MutexHold hold(&mutex);
  return newEmptyForm(&core);
}

namespace {

// Record index of the size cache gets the page's displayed size again and
// the maximum pair is reset; the caller holds the document mutex.
void refreshPageSize(DocHandle* h, int32_t index, const PdfPage* page) {
  int32_t width = 0, height = 0;
  measurePageSize(page, &width, &height);
  h->pageSizes.refresh(index, width, height);
  h->pageSizes.resetMaximum();
}

}  // namespace

int32_t DocHandle::setPageRotate(int32_t index, int32_t rotation) {
  int32_t i = index;
  PdfPage* page = pageTree.getPage(&i, &mutex);
  if (page == nullptr) return 0;
  MutexHold hold(&mutex);
  page->setRotate(rotation);
  refreshPageSize(this, index, page);
  return 1;
}

int32_t DocHandle::changePageRect(int32_t index, const Fixed26* dx0, const Fixed26* dy0, const Fixed26* dx1,
                                  const Fixed26* dy1) {
  int32_t i = index;
  PdfPage* page = pageTree.getPage(&i, &mutex);
  if (page == nullptr) return 0;
  MutexHold hold(&mutex);
  if (page->changeRect(dx0, dy0, dx1, dy1) == 0) return 0;
  refreshPageSize(this, index, page);
  return 1;
}

}  // namespace vex
