// Handlers of the graphics-state operators: q, Q, cm, w, J, j, M, d, i, gs.
#include <cstring>

#include "base/mem.h"
#include "document/pages/pdf_resources.h"
#include "raster/raster8.h"
#include "render/device/color_access.h"
#include "render/device/render_device.h"
#include "render/replay/operands.h"
#include "render/replay/operator_handlers.h"

namespace vex {

namespace {

// Dash elements of 0 in arrays of three or more become 2^-16, so that no
// pattern of zero length can stall the dasher.
void fixZeroDashes(Fixed26* dash, int32_t count) {
  // Arrays of one or two elements are left as they are. In 3 0 2 the middle element becomes 1024,
  // which is 2^26 / 2^16.
  if (count < 3) return;
  for (int32_t i = 0; i < count; ++i)
    if (dash[i] == 0) dash[i] = 1024;
}

// Replaces the state's dash; an allocation failure leaves no dash.
void setDash(GState* s, const Fixed26* values, int32_t count, Fixed26 phase) {
  // The old dash is freed before the new values are read, so values must not point at the state's
  // own array. Clearing the count and phase as well keeps the state consistent on both early
  // returns below.
  memFree(s->stroke.dash);
  s->stroke.dash = nullptr;
  s->stroke.dashCount = 0;
  s->stroke.dashPhase = 0;
  if (values == nullptr || count <= 0) return;
  Fixed26* copy = static_cast<Fixed26*>(memAlloc(static_cast<size_t>(count) * sizeof(Fixed26)));
  if (copy == nullptr) return;
  memcpy(copy, values, static_cast<size_t>(count) * sizeof(Fixed26));
  // Works on the copy, so the caller's array keeps its zeros.
  fixZeroDashes(copy, count);
  s->stroke.dash = copy;
  s->stroke.dashCount = count;
  s->stroke.dashPhase = phase;
}

}  // namespace

// Applies only the fields the record sets. Unset ones hold marker values: a negative number for
// width, cap, join and overprint, -32768 for the miter limit, -1 for the alphas and null for
// pointers.
void applyExtGState(RenderDevice* device, const ExtGStateFields& f, PdfResources* resources) {
  GState* s = device->top;
  if (s == nullptr) return;
  if (f.lineWidth >= 0) s->stroke.lineWidth = f.lineWidth;
  if (f.cap >= 0) s->stroke.cap = f.cap;
  if (f.join >= 0) s->stroke.join = f.join;
  // Bit 1 is overprint for strokes and bit 2 for fills, each changed without touching the other:
  // from 1, with stroke 0 and fill 1, the value goes to 0 and then to 2.
  if (f.overprintStroke >= 0) s->overprint = f.overprintStroke ? (s->overprint | 1) : (s->overprint & ~1);
  if (f.overprintFill >= 0) s->overprint = f.overprintFill ? (s->overprint | 2) : (s->overprint & ~2);
  if (f.miterLimit != -32768 * FIXED26_ONE) s->stroke.miterLimit = f.miterLimit;
  if (f.dash != nullptr) setDash(s, f.dash, f.dashCount, fixedFromInt(f.dashPhase));
  if (f.fillAlpha != -FIXED26_ONE) device->setFillAlpha(&f.fillAlpha);
  if (f.strokeAlpha != -FIXED26_ONE) device->setStrokeAlpha(&f.strokeAlpha);
  // The top state is read again because the alpha calls above work on the device in between.
  s = device->top;
  if (s == nullptr) return;
  if (f.font != nullptr) {
    s->font = f.font;
    s->fontSize = f.fontSize;
  }
  device->setBlendMode(f.blendMode);
  if (f.softMaskNone && device->top != nullptr) {
    GState* t = device->top;
    // The state deletes a mask only when it owns it; a borrowed one is just detached, since
    // deleting it would leave its owner with a dangling pointer.
    if (t->softMask != nullptr && !t->softMaskBorrowed) delete t->softMask;
    t->softMask = nullptr;
    t->softMaskBorrowed = 0;
  }
  if (f.alphaIsShape == 0 || f.alphaIsShape == 1) {
    if (device->top != nullptr) device->top->alphaIsShape = f.alphaIsShape;
  }
  // Comes after the removal above, so a record with both settings ends up with the new mask.
  if (f.softMaskGroup != nullptr)
    device->setSoftMask(f.softMaskGroup, f.softMaskLuminosity, f.backdrop, f.backdropCount, f.transfer, resources);
}

int32_t opSave(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  (void)token, (void)resources;
  GState* s = device->top;
  if (s == nullptr) return 0;
  // At the depth limit a save is counted instead of performed, so that the restore belonging to it
  // can be matched later.
  if (s->depth >= kMaxStateDepth) {
    if (s->ignoredSaves < INT32_MAX) s->ignoredSaves++;
    return 0;
  }
  device->saveState();
  return 0;
}

int32_t opRestore(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  (void)token, (void)resources;
  GState* s = device->top;
  // Ignored saves are the innermost ones, so they are used up first: after two of them, the next
  // two Q only lower the count and the third restores a real state.
  if (s != nullptr && s->ignoredSaves > 0) {
    s->ignoredSaves--;
    return 0;
  }
  // When there was nothing to restore, the state is reset and the run goes on.
  if (device->restoreState() == 0) device->resetGState();
  return 0;
}

int32_t opConcat(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  (void)resources;
  OperandWalk ops(token);
  // A matrix with missing numbers cannot be applied, so the run stops.
  if (ops.count() < 6) return 1;
  const Matrix m = {numberOf(ops.operand(1)), numberOf(ops.operand(2)), numberOf(ops.operand(3)),
                    numberOf(ops.operand(4)), numberOf(ops.operand(5)), numberOf(ops.operand(6))};
  concatCtm(device, &m);
  return 0;
}

int32_t opLineWidth(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  (void)resources;
  OperandWalk ops(token);
  if (ops.count() < 1 || device->top == nullptr) return 0;
  device->top->stroke.lineWidth = numberOf(ops.operand(1));
  return 0;
}

int32_t opLineCap(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  (void)resources;
  OperandWalk ops(token);
  int32_t v = 0;
  // A real is rounded to an integer; an operand that is not a number leaves the cap unchanged.
  if (ops.count() < 1 || device->top == nullptr || !integerOf(ops.operand(1), &v)) return 0;
  device->top->stroke.cap = v;
  return 0;
}

int32_t opLineJoin(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  (void)resources;
  OperandWalk ops(token);
  // A missing operand ends the run here, whereas J, w and M ignore it.
  if (ops.count() < 1) return 1;
  int32_t v = 0;
  if (device->top == nullptr || !integerOf(ops.operand(1), &v)) return 0;
  device->top->stroke.join = v;
  return 0;
}

int32_t opMiterLimit(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  (void)resources;
  OperandWalk ops(token);
  if (ops.count() < 1 || device->top == nullptr) return 0;
  device->top->stroke.miterLimit = numberOf(ops.operand(1));
  return 0;
}

int32_t opDash(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  (void)resources;
  OperandWalk ops(token);
  if (ops.count() < 1) return 1;
  const PdfObject* a = ops.operand(1);
  GState* s = device->top;
  if (a->kind != KIND_ARRAY || a->array == nullptr || s == nullptr) return 0;
  const int32_t n = a->array->count;
  // An empty array means a solid line, so the old dash is removed and the phase goes back to 0.
  if (n <= 0) {
    setDash(s, nullptr, 0, 0);
    return 0;
  }
  // The new array is allocated before the old one is freed, which is what allows the old dash to
  // survive a failure.
  Fixed26* values = static_cast<Fixed26*>(memAlloc(static_cast<size_t>(n) * sizeof(Fixed26)));
  if (values == nullptr) return 0;  // the old dash stays
  // An element that is not a number reads as 0 and is then treated like any other zero by
  // fixZeroDashes.
  for (int32_t i = 0; i < n; ++i) values[i] = numberOf(&a->array->items[i]);
  const Fixed26 phase = ops.count() >= 2 ? numberOf(ops.operand(2)) : 0;
  // The array becomes the state's own; no second copy is needed.
  memFree(s->stroke.dash);
  fixZeroDashes(values, n);
  // Ownership passes to the state, which frees the array when the next dash is set, so it must not
  // be freed here.
  s->stroke.dash = values;
  s->stroke.dashCount = n;
  s->stroke.dashPhase = phase;
  return 0;
}

// The operands are not looked at, so even a missing one does not stop the run.
int32_t opFlatness(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  (void)token, (void)resources, (void)device;
  return 0;
}

int32_t opExtGState(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  OperandWalk ops(token);
  const char* name = nameOf(ops.operand(1));
  if (resources == nullptr || name == nullptr) return 0;
  ResourceEntry* e = findResourceByName(&resources->gstates, name);
  if (e == nullptr || e->gstate == nullptr) return 0;
  // The use is counted before the record is read, so a record that cannot be read still counts as
  // used.
  if (e->useCount < INT32_MAX) e->useCount++;
  ExtGStateFields f;
  if (!readExtGStateFields(e->gstate, &f)) return 0;  // graphics-state records not available
  applyExtGState(device, f, resources);
  return 0;
}

}  // namespace vex
