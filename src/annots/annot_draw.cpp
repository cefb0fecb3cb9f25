// Drawing an annotation: its normal appearance mapped onto the target
// rectangle on a render device, and the tint of links and widgets.
#include <cstdint>

#include "annots/annot_geometry.h"
#include "annots/annot_tint.h"
#include "annots/pdf_annot.h"
#include "document/file/pdf_document.h"
#include "document/pages/form_xobject.h"
#include "render/device/color_access.h"
#include "render/device/render_device.h"

namespace vex {

std::atomic<uint32_t> annotTintColor{ANNOT_TINT_DEFAULT};

namespace {

inline Fixed26 minOf(Fixed26 a, Fixed26 b) { return a < b ? a : b; }

// |a - b|, or -1 when the difference does not fit.
Fixed26 spanOf(Fixed26 a, Fixed26 b) {
  const Fixed26 lo = minOf(a, b), hi = a < b ? b : a;
  const Fixed26 d = fixedWrapSub(hi, lo);
  return d < 0 ? -1 : d;
}

// The top-level preparation a page run makes: one default state whose CTM is
// m, the text matrices rebased on it.
void prepareDevice(RenderDevice* device, const Matrix& m) {
  device->resetGState();
  device->baseMatrix = m;
  device->resetGState();
  if (device->top == nullptr) return;
  device->top->ctm = m;
  device->top->textToDevice = device->top->textMatrix;
  concatMatrix(device->top->textToDevice, m);
}

}  // namespace

bool appearancePlacement(const FixedRect& box, const FixedRect& target, Matrix* placement) {
  if (box.x0 >= box.x1 || box.y0 >= box.y1) return false;
  const Fixed26 bw = fixedWrapSub(box.x1, box.x0), bh = fixedWrapSub(box.y1, box.y0);
  const Fixed26 rw = spanOf(target.x0, target.x1), rh = spanOf(target.y0, target.y1);
  if (bw <= 0 || bh <= 0 || rw < 0 || rh < 0) return false;
  const Fixed26 sx = fixedDiv(rw, bw), sy = fixedDiv(rh, bh);
  if (sx < 0 || sy < 0) return false;  // the quotient left the Fixed26 range
  *placement = {sx, 0, 0, sy, fixedWrapSub(minOf(target.x0, target.x1), fixedMul(box.x0, sx)),
                fixedWrapSub(minOf(target.y0, target.y1), fixedMul(box.y0, sy))};
  return true;
}

void PdfAnnot::draw(RenderDeviceBase* device, const Matrix& matrix, const FixedRect& target) {
  drawAppearance(device, matrix, target);
}

void PdfAnnot::drawAppearance(RenderDeviceBase* base, const Matrix& matrix, const FixedRect& target) {
  if (base == nullptr) return;
  RenderDevice* device = asRenderDevice(base);
  prepareDevice(device, matrix);
  if (appearance == nullptr || (flags & (ANNOT_FLAG_INVISIBLE | ANNOT_FLAG_HIDDEN)) != 0 || fullyTransparent) return;
  // Without a Rect there is nowhere to put the appearance (mapping it onto
  // the empty box would stretch it over the whole coordinate range).
  if (rectIsEmptyBox(rect)) return;
  appearance->load();
  FixedRect box = appearance->bbox;
  transformRect(appearance->matrix, box);
  Matrix placement;
  if (!appearancePlacement(box, target, &placement)) return;

  device->saveState();
  device->setBlendMode(blendMode);
  concatCtm(device, &placement);
  PdfResources* resources = appearance->resources != nullptr ? appearance->resources : fallbackResources();
  // Documents of version 1.x draw their appearances without a transparency
  // group of their own.
  if (doc != nullptr && doc->version[0] <= '1') appearance->groupFlag = 0;
  device->drawForm(appearance, resources);
  device->restoreState();
  device->resetGState();
}

void tintAnnotRect(RenderDevice* device, const FixedRect& target) {
  const uint32_t tint = annotTintColor.load(std::memory_order_acquire);
  if (device == nullptr || device->top == nullptr || (tint >> 24) == 0) return;
  device->top->fill.space = deviceRgbSpace();
  const uint32_t components[16] = {(tint >> 16) & 0xFF, (tint >> 8) & 0xFF, tint & 0xFF};
  device->setFillColor(components);
  const Fixed26 alpha = static_cast<Fixed26>((static_cast<int64_t>(tint >> 24) << 26) / 255);
  device->setFillAlpha(&alpha);
  PathData& path = device->currentPath;
  emptyPath(path);
  appendRectToPath(path, target);
  fillCurrentPath(device, 1);
  emptyPath(path);
}

}  // namespace vex
