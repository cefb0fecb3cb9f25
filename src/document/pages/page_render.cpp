// Running a page's content and annotations on a render device, its
// embedded thumbnail, and a single annotation into a bitmap.
#include <memory>

#include "base/pdf_value.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "document/pages/xobject.h"
#include "document/services/annot_services.h"
#include "document/services/color_services.h"
#include "document/services/content_services.h"
#include "document/services/form_services.h"
#include "raster/raster32.h"

namespace vex {

namespace {

// Annotation types a text-collecting device does not get: Text, Link, Line,
// Square, Circle, Polygon, PolyLine, the four text markups, Ink,
// FileAttachment, Sound, Movie, 3D and RichMedia.
constexpr uint32_t kSkippedForText = 0x60E9FF6;
// The F bit of annotations not shown on screen.
constexpr int32_t kNoView = 0x20;

bool skipForText(const PdfAnnotBase* a) {
  const int32_t type = a->annotType();
  if (type >= 0 && type < 32 && ((kSkippedForText >> type) & 1)) return true;
  // Not shown on screen: no text to read either.
  if ((a->annotFlags() & kNoView) != 0) return true;
  if (type == ANNOT_WIDGET) {
    const FormFieldBase* f = a->widgetField();
    if (f != nullptr && f->fieldKind() == FIELD_KIND_SIGNATURE && !f->isSigned()) return true;
  }
  return false;
}

// A NoRotate annotation keeps its size and upright orientation at its
// top-left corner mapped through the page matrix. The rectangle is in page
// space (the page matrix already took the crop box's origin out), so it is
// drawn with the caller's matrix alone.
FixedRect uprightRect(const Matrix& pageMatrix, const FixedRect& r) {
  FixedPoint corner = {r.x0, r.y1};
  mapPoint(pageMatrix, corner);
  return {corner.x, fixedWrapSub(corner.y, fixedWrapSub(r.y1, r.y0)), fixedWrapAdd(corner.x, fixedWrapSub(r.x1, r.x0)),
          corner.y};
}

}  // namespace

int32_t PdfPage::runPageContent(RenderDeviceBase* device, const Matrix& matrix, bool drawAnnots,
                                std::atomic<int32_t>* status) {
  if (device == nullptr) return -1;
  ReplayRecord record;
  record.nested = 0;
  record.matrix = pageMatrix;
  concatMatrix(record.matrix, matrix);
  record.content = content;
  record.resources = resources;
  record.device = device;
  record.status = status;

  const bool cmyk = doc != nullptr && doc->optionalContent.cmykOutputIntent;
  device->changeTextFlags(DEVICE_FLAG_CMYK_INTENT | DEVICE_FLAG_PAGE_CONTENT,
                          DEVICE_FLAG_PAGE_CONTENT | (cmyk ? DEVICE_FLAG_CMYK_INTENT : 0));
  int32_t result = kReplayCancelled;
  if (status == nullptr || (status->load(std::memory_order_acquire) & RENDER_CANCELLED) == 0)
    result = servicesOf(doc).content()->replayContent(&record);
  device->changeTextFlags(DEVICE_FLAG_PAGE_CONTENT, 0);

  if (drawAnnots) {
    const bool text = device->collectsText();
    for (int32_t i = 0; i < annotCount; ++i) {
      PdfAnnotBase* a = annots[i];
      if (a == nullptr || (text && skipForText(a))) continue;
      FixedRect rect;
      a->getDrawRect(&rect);
      if ((a->annotFlags() & ANNOT_FLAG_NO_ROTATE) == 0) {
        a->draw(device, record.matrix, rect);
      } else {
        a->draw(device, matrix, uprightRect(pageMatrix, rect));
      }
    }
  }
  device->resetGState();
  device->endRun();
  device->changeTextFlags(DEVICE_FLAG_CMYK_INTENT, 0);
  if (status != nullptr) {
    int32_t idle = 0;
    status->compare_exchange_strong(idle, RENDER_FINISHED);
  }
  return result;
}

int32_t PdfPage::renderThumb(Raster32* target, int32_t out[4]) {
  if (thumbObjNum == 0 || target == nullptr || doc == nullptr) return 0;
  PdfValue thumb;
  doc->getIndirectObject(thumb.get(), thumbObjNum, thumbGen);
  if (thumb->kind != KIND_STREAM) {
    return 0;
  }
  ColorServices* cs = servicesOf(doc).color();
  std::unique_ptr<XObject> image(cs->newImage(doc, thumb.get()));
  thumb.reset();
  if (image == nullptr) return 0;
  Raster32* bitmap = cs->decodeImage(image.get());
  if (bitmap == nullptr || bitmap->width <= 0 || bitmap->height <= 0 || target->width <= 0 || target->height <= 0) {
    cs->releaseImageData(image.get());
    return 0;
  }
  const int64_t iw = bitmap->width, ih = bitmap->height;
  const int64_t sx = (static_cast<int64_t>(target->width) << 26) / iw;
  const int64_t sy = (static_cast<int64_t>(target->height) << 26) / ih;
  const int64_t scale = sx < sy ? sx : sy;
  const int64_t w = (iw * scale + FIXED26_HALF) >> 26;
  const int64_t h = (ih * scale + FIXED26_HALF) >> 26;
  const int64_t x0 = fixedShiftRight(target->width - w, 1);
  const int64_t y0 = fixedShiftRight(target->height - h, 1);
  out[0] = static_cast<int32_t>(x0);
  out[1] = static_cast<int32_t>(y0);
  out[2] = static_cast<int32_t>(x0 + w);
  out[3] = static_cast<int32_t>(y0 + h);
  // The y edges top first: the image is flipped into the target's rows.
  const FixedRect dest = {x0 << 26, (y0 + h) << 26, (x0 + w) << 26, y0 << 26};
  Raster32::drawScaledThreaded(bitmap, dest, target);
  cs->releaseImageData(image.get());
  return 1;
}

int32_t PdfPage::renderAnnotToBmp(PdfAnnotBase* annot, Raster32* target, bool swapRB) {
  if (annot == nullptr || target == nullptr || target->width <= 0 || target->height <= 0) return 0;
  FixedRect rect;
  annot->getDrawRect(&rect);
  Matrix m;
  FixedRect drawn, extent;
  if ((annot->annotFlags() & ANNOT_FLAG_NO_ROTATE) == 0) {
    m = pageMatrix;
    drawn = rect;
    extent = rect;
    transformRect(pageMatrix, extent);
  } else {
    m = MATRIX_IDENTITY;
    drawn = uprightRect(pageMatrix, rect);
    extent = drawn;
  }
  // A zero or inverted extent has no scale that maps it onto the target.
  if (extent.x1 <= extent.x0 || extent.y1 <= extent.y0) return 0;
  const Fixed26 sx = fixedDiv(fixedFromInt(target->width), fixedWrapSub(extent.x1, extent.x0));
  const Fixed26 sy = fixedDiv(fixedFromInt(target->height), fixedWrapSub(extent.y1, extent.y0));
  const Matrix fit = {sx, 0, 0, fixedWrapNeg(sy), fixedWrapNeg(fixedMul(extent.x0, sx)), fixedMul(extent.y1, sy)};
  concatMatrix(m, fit);
  std::unique_ptr<RenderDeviceBase> device(servicesOf(doc).content()->newRgbaDevice(target, swapRB));
  if (device == nullptr) return 0;
  annot->draw(device.get(), m, drawn);
  return 0;
}

}  // namespace vex
