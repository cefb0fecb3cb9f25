/*
 * Paints the drop-down button over a combo box while a widget is drawn. FormField::draw passes
 * choice fields to drawChoiceField, which turns the inset field rectangle into device space and
 * cuts the button from its right end. It then builds the face, the bevel and the arrow from small
 * gray polygons, all through fillBand and fillGray. These share the device's current path and fill
 * color, so the graphics state is reset before painting and rebuilt around the page matrix
 * afterwards.
 */
#include "forms/choice_button.h"

#include "forms/form_field.h"
#include "render/device/color_access.h"
#include "render/device/render_device.h"

namespace vex {

namespace {

constexpr Fixed26 kUnit = FIXED26_ONE;

// Fills the closed polygon of n points in device pixels with a gray level.
void fillGray(RenderDevice* device, uint32_t gray, const FixedPoint* points, int32_t n) {
  if (device->top == nullptr) return;
  const uint32_t components[16] = {gray};
  device->setFillColor(components);
  PathData& path = device->currentPath;
  // The device has one current path, so it is emptied before use and again after the fill;
  // otherwise later painting would pick up these points.
  emptyPath(path);
  pathMoveTo(path, points[0].x, points[0].y);
  for (int32_t i = 1; i < n; ++i) pathLineTo(path, points[i].x, points[i].y);
  pathClose(path);
  fillCurrentPath(device, 1);
  emptyPath(path);
}

void fillBand(RenderDevice* device, uint32_t gray, Fixed26 x0, Fixed26 y0, Fixed26 x1, Fixed26 y1) {
  const FixedPoint p[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
  fillGray(device, gray, p, 4);
}

}  // namespace

void drawChoiceField(const FormField* field, RenderDevice* device, const Matrix& matrix, const FixedRect& rect) {
  if (field == nullptr || device == nullptr) return;
  if ((field->flags & FIELD_FLAG_COMBO) == 0 || (field->flags & FIELD_FLAG_READ_ONLY) != 0) return;
  const Fixed26 inset = 3 * kUnit;
  FixedRect d = {fixedWrapAdd(rect.x0, inset), fixedWrapAdd(rect.y0, inset), fixedWrapSub(rect.x1, inset),
                 fixedWrapSub(rect.y1, inset)};
  transformRect(matrix, d);
  // The width is taken in device units after the transform, so zoom does not change it: a right
  // edge at 200 gives a button from 184 to 200 with its arrow centered on 192.
  const FixedRect b = {fixedWrapSub(d.x1, kComboButtonWidth * kUnit), d.y0, d.x1, d.y1};

  // The points are already device pixels, so the page matrix must not apply a second time.
  device->baseMatrix = MATRIX_IDENTITY;
  device->resetGState();
  device->saveState();
  if (device->top != nullptr) device->top->fill.space = deviceGraySpace();

  fillBand(device, 240, b.x0, b.y0, b.x1, b.y1);
  const Fixed26 cx = fixedWrapSub(b.x1, 8 * kUnit);
  const Fixed26 cy = (b.y0 + b.y1) / 2;
  const Fixed26 hw = 3 * kUnit, hh = 2 * kUnit;
  // A positive d means device y grows up the page, so the top edge is y1 and the arrow's tip has
  // the smaller y; the other branch mirrors this.
  if (matrix.d > 0) {
    fillBand(device, 255, b.x0, b.y1, b.x1, fixedWrapAdd(b.y1, kUnit));
    fillBand(device, 255, b.x0, b.y0, fixedWrapAdd(b.x0, kUnit), b.y1);
    fillBand(device, 160, b.x0, b.y0, b.x1, fixedWrapAdd(b.y0, kUnit));
    fillBand(device, 160, fixedWrapSub(b.x1, kUnit), b.y0, b.x1, b.y1);
    const FixedPoint t[3] = {{cx - hw, cy + hh}, {cx, cy - hh}, {cx + hw, cy + hh}};
    fillGray(device, 0, t, 3);
  } else {
    fillBand(device, 255, b.x0, b.y0, b.x1, fixedWrapAdd(b.y0, kUnit));
    fillBand(device, 255, b.x0, b.y0, fixedWrapAdd(b.x0, kUnit), b.y1);
    fillBand(device, 160, b.x0, b.y1, b.x1, fixedWrapAdd(b.y1, kUnit));
    fillBand(device, 160, fixedWrapSub(b.x1, kUnit), b.y0, b.x1, b.y1);
    const FixedPoint t[3] = {{cx - hw, cy - hh}, {cx, cy + hh}, {cx + hw, cy - hh}};
    fillGray(device, 0, t, 3);
  }

  (void)device->restoreState();
  device->baseMatrix = matrix;
  if (device->top != nullptr) {
    device->top->ctm = matrix;
    device->top->textToDevice = device->top->textMatrix;
    concatMatrix(device->top->textToDevice, matrix);
  }
}

void FormField::draw(RenderDeviceBase* device, const Matrix& matrix, const FixedRect& rect) const {
  if (kind == FIELD_KIND_CHOICE && device != nullptr) drawChoiceField(this, asRenderDevice(device), matrix, rect);
}

}  // namespace vex
