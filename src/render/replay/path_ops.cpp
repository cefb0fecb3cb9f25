// Handlers of the path-construction, painting and clipping operators. Paths
// are built in user space; the device applies the CTM when it paints.
#include "render/device/render_device.h"
#include "render/replay/operands.h"
#include "render/replay/operator_handlers.h"

namespace vex {

namespace {

// Closing comes first so that fill and stroke both see the closed path, and the stroke follows the
// fill so that it lies on top. The path is emptied last, since both painting calls read it, and
// the next path starts afresh.
void paint(RenderDevice* device, bool close, int fillRule, bool stroke) {
  // fillRule: 0 none, 1 nonzero, 2 even-odd.
  if (close) pathClose(device->currentPath);
  // The device call takes 1 for nonzero and 0 for even-odd, so rule 2 is passed as 0.
  if (fillRule != 0) fillCurrentPath(device, fillRule == 1 ? 1 : 0);
  if (stroke) strokeCurrentPath(device);
  emptyPath(device->currentPath);
}

}  // namespace

// With fewer than two operands the operator is skipped and the run goes on; the curve operators
// below stop the run instead.
int32_t opMoveTo(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  (void)resources;
  OperandWalk ops(token);
  if (ops.count() < 2) return 0;
  pathMoveTo(device->currentPath, numberOf(ops.operand(1)), numberOf(ops.operand(2)));
  return 0;
}

int32_t opLineTo(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  (void)resources;
  OperandWalk ops(token);
  if (ops.count() < 2) return 0;
  pathLineTo(device->currentPath, numberOf(ops.operand(1)), numberOf(ops.operand(2)));
  return 0;
}

int32_t opCurveTo(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  (void)resources;
  OperandWalk ops(token);
  if (ops.count() < 6) return 1;
  pathCurveTo(device->currentPath, numberOf(ops.operand(1)), numberOf(ops.operand(2)), numberOf(ops.operand(3)),
              numberOf(ops.operand(4)), numberOf(ops.operand(5)), numberOf(ops.operand(6)));
  return 0;
}

// Takes only four numbers, the second control point and the end point; the first control point is
// the current point, which the path helper supplies.
int32_t opCurveToV(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  (void)resources;
  OperandWalk ops(token);
  if (ops.count() < 4) return 1;
  pathCurveToV(device->currentPath, numberOf(ops.operand(1)), numberOf(ops.operand(2)), numberOf(ops.operand(3)),
               numberOf(ops.operand(4)));
  return 0;
}

int32_t opCurveToY(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  (void)resources;
  OperandWalk ops(token);
  if (ops.count() < 4) return 1;
  // The end point serves as second control point too: 10 20 30 40 gives control points (10, 20)
  // and (30, 40) and the end (30, 40).
  const Fixed26 x3 = numberOf(ops.operand(3)), y3 = numberOf(ops.operand(4));
  pathCurveTo(device->currentPath, numberOf(ops.operand(1)), numberOf(ops.operand(2)), x3, y3, x3, y3);
  return 0;
}

int32_t opClosePath(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  (void)token, (void)resources;
  pathClose(device->currentPath);
  return 0;
}

int32_t opRectangle(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  (void)resources;
  OperandWalk ops(token);
  if (ops.count() < 4) return 0;
  const Fixed26 x = numberOf(ops.operand(1)), y = numberOf(ops.operand(2));
  const Fixed26 w = numberOf(ops.operand(3)), h = numberOf(ops.operand(4));
  // Move (x, y + h), lines to (x, y), (x + w, y), (x + w, y + h), close: the
  // dash phase depends on this start point and order.
  const FixedRect r = {x, y, fixedWrapAdd(x, w), fixedWrapAdd(y, h)};
  appendRectToPath(device->currentPath, r);
  return 0;
}

int32_t opStroke(const OperatorToken*, PdfResources*, RenderDevice* device) {
  paint(device, false, 0, true);
  return 0;
}
int32_t opCloseStroke(const OperatorToken*, PdfResources*, RenderDevice* device) {
  paint(device, true, 0, true);
  return 0;
}
int32_t opFill(const OperatorToken*, PdfResources*, RenderDevice* device) {
  paint(device, false, 1, false);
  return 0;
}
int32_t opFillEvenOdd(const OperatorToken*, PdfResources*, RenderDevice* device) {
  paint(device, false, 2, false);
  return 0;
}
int32_t opFillStroke(const OperatorToken*, PdfResources*, RenderDevice* device) {
  paint(device, false, 1, true);
  return 0;
}
int32_t opFillStrokeEvenOdd(const OperatorToken*, PdfResources*, RenderDevice* device) {
  paint(device, false, 2, true);
  return 0;
}
int32_t opCloseFillStroke(const OperatorToken*, PdfResources*, RenderDevice* device) {
  paint(device, true, 1, true);
  return 0;
}
int32_t opCloseFillStrokeEvenOdd(const OperatorToken*, PdfResources*, RenderDevice* device) {
  paint(device, true, 2, true);
  return 0;
}

// Ends a path without painting it. This is where a clip noted by W or W* is applied, and it must
// happen before the path is emptied because the path is the clip's outline.
int32_t opEndPath(const OperatorToken*, PdfResources*, RenderDevice* device) {
  GState* s = device->top;
  if (s != nullptr && s->pendingClip != 0) {
    s->clipApplied = 1;
    // In pendingClip 2 means nonzero, 1 even-odd and 0 no clip, the reverse of the fillRule
    // numbers that paint takes.
    const int32_t nonzero = s->pendingClip == 2 ? 1 : 0;
    device->clipPath(&device->currentPath, nonzero);
    // The top state is read again instead of using s, since the clip call in between works on the
    // device. Without this reset the next n would clip again with its own path.
    if (device->top != nullptr) device->top->pendingClip = 0;
  }
  emptyPath(device->currentPath);
  return 0;
}

// Only notes the rule, because the path is still in use until the operator that ends it. A later W
// or W* before that point replaces the noted rule.
int32_t opClip(const OperatorToken*, PdfResources*, RenderDevice* device) {
  if (device->top != nullptr) device->top->pendingClip = 2;
  return 0;
}

int32_t opClipEvenOdd(const OperatorToken*, PdfResources*, RenderDevice* device) {
  if (device->top != nullptr) device->top->pendingClip = 1;
  return 0;
}

}  // namespace vex
