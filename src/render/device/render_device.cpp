// The shared bodies of RenderDevice: the state stack (push, pop, reset,
// replace), colours and alphas, and the helpers the operators and the
// annotation code call.
#include "render/device/render_device.h"

#include <cstring>

#include "base/mem.h"
#include "document/pages/pdf_resources.h"
#include "render/device/color_access.h"

namespace vex {

namespace {

// memAlloc runs no constructor, so init has to fill the record before anything reads it. A null
// result leaves the device without a state, which is why the methods below test top.
GState* newDefaultState() {
  GState* s = static_cast<GState*>(memAlloc(sizeof(GState)));
  if (s != nullptr) s->init(nullptr, nullptr);
  return s;
}

// release frees what the state owns but not the record, which came from memAlloc and so goes back
// through memFree, not delete.
void freeState(GState* s) {
  s->release();
  memFree(s);
}

}  // namespace

RenderDevice::RenderDevice() {
  glyphPlacement.scaleX = glyphPlacement.scaleY = 0;
  glyphPlacement.x = glyphPlacement.y = 0;
  pathInit(glyphPlacement.glyphPath);
  pathInit(currentPath);
  pathInit(textClipPath);
  top = newDefaultState();
}

RenderDevice::~RenderDevice() {
  // The shared pop, not a subclass's: the subclass is gone by now.
  while (top != nullptr) RenderDevice::restoreState();
  pathReset(glyphPlacement.glyphPath);
  pathReset(currentPath);
  pathReset(textClipPath);
}

// The group's visible field is read on each call, so a change to it takes effect even inside an
// open section.
bool RenderDevice::hidden() const { return hiddenBy != nullptr && hiddenBy->visible == 0; }

void RenderDevice::resetGState() {
  while (top != nullptr) restoreState();
  top = newDefaultState();
  if (top != nullptr) top->ctm = baseMatrix;
  emptyPath(currentPath);
  emptyPath(textClipPath);
}

void RenderDevice::saveState() {
  if (top == nullptr) return;
  GState* s = static_cast<GState*>(memAlloc(sizeof(GState)));
  if (s == nullptr) return;
  s->init(top, top);
  top = s;
}

int32_t RenderDevice::restoreState() {
  GState* popped = top;
  if (popped == nullptr) return 0;
  top = popped->previous;
  if (top != nullptr) {
    // The text position survives Q; the text matrix does not.
    top->lineX = popped->lineX;
    top->lineY = popped->lineY;
    top->textX = popped->textX;
    top->textY = popped->textY;
  }
  // Freed only now because the text position above is read from it.
  freeState(popped);
  return top != nullptr ? 1 : 0;
}

// Follows the previous links itself, so no subclass's restoreState runs and no text position moves
// down. newTop must not belong to the old stack, which is freed before newTop is installed.
void RenderDevice::replaceStateStack(GState* newTop) {
  while (top != nullptr) {
    GState* below = top->previous;
    freeState(top);
    top = below;
  }
  top = newTop;
}

void RenderDevice::setBlendMode(int32_t mode) {
  // Mode 0 is the "not set" value of ExtGStateFields and leaves the current mode alone.
  if (top != nullptr && mode != 0) top->blendMode = mode;
}

void RenderDevice::setFillColor(const uint32_t components[16]) {
  if (top == nullptr) return;
  memcpy(top->fill.components, components, sizeof(top->fill.components));
  // A plain colour replaces a pattern set earlier.
  top->fill.pattern = nullptr;
}

void RenderDevice::setStrokeColor(const uint32_t components[16]) {
  if (top == nullptr) return;
  memcpy(top->stroke.components, components, sizeof(top->stroke.components));
}

void RenderDevice::setStrokeAlpha(const Fixed26* value) {
  if (top != nullptr && value != nullptr) top->stroke.alpha = alphaByte(*value);
}

void RenderDevice::setFillAlpha(const Fixed26* value) {
  if (top == nullptr || value == nullptr) return;
  // The value scales the alpha already there: from 255, 0.5 gives 128, and a second 0.5 gives 64.
  const int64_t product = fixedWrapAdd(fixedWrapMulRaw(static_cast<int64_t>(top->fill.alpha), *value), FIXED26_HALF);
  int64_t a = fixedShiftRight(product, 26);
  // A value outside 0..1 would leave the byte range.
  if (a < 0) a = 0;
  if (a > 255) a = 255;
  top->fill.alpha = static_cast<uint32_t>(a);
}

void RenderDevice::beginPage() {
  emptyPath(currentPath);
  emptyPath(textClipPath);
}

RenderDevice* chainRoot(RenderDevice* device) {
  RenderDevice* root = device;
  // The chain of parents is short; the bound only guards a damaged chain.
  for (int32_t i = 0; root != nullptr && root->nestingParent != nullptr && i < 1024; ++i) root = root->nestingParent;
  return root;
}

// root_ is set only on success, so a refused run leaves the depth and the list as they were and
// its destructor does nothing. Both are kept on the root of the chain, which catches an object
// that reaches itself again through a nested device. A null object counts towards the depth but is
// not listed.
NestedRun::NestedRun(RenderDevice* device, const void* object) {
  if (device == nullptr) return;
  RenderDevice* root = chainRoot(device);
  if (root->nestingDepth >= kMaxRunNesting) return;
  if (object != nullptr) {
    for (const void* o : root->inProgress)
      if (o == object) return;
    if (!root->inProgress.append(object)) return;
  }
  ++root->nestingDepth;
  root_ = root;
  object_ = object;
}

NestedRun::~NestedRun() {
  if (root_ == nullptr) return;
  --root_->nestingDepth;
  if (object_ != nullptr) {
    GrowArray<const void*>& list = root_->inProgress;
    // Searched from the end because nested runs finish in reverse order, so the entry is normally
    // the last one.
    for (int32_t i = list.size() - 1; i >= 0; --i) {
      if (list[i] == object_) {
        list.removeAt(i);
        break;
      }
    }
  }
}

void concatCtm(RenderDevice* device, const Matrix* m) {
  if (device == nullptr || m == nullptr) return;
  if (device->top == nullptr) {
    device->top = newDefaultState();
    if (device->top == nullptr) return;
  }
  GState* s = device->top;
  Matrix ctm = *m;
  // The new matrix goes on the left and so acts first: under a CTM that scales by 2, adding a
  // shift of 10 takes x = 1 to 11 and then to 22. textToDevice is rebuilt below because it
  // contains the CTM.
  concatMatrix(ctm, s->ctm);
  s->ctm = ctm;
  s->textToDevice = s->textMatrix;
  concatMatrix(s->textToDevice, s->ctm);
}

void fillCurrentPath(RenderDevice* device, int32_t nonzero) {
  if (device->hidden()) return;
  device->fillPath(&device->currentPath, nonzero, 0);
}

void strokeCurrentPath(RenderDevice* device) {
  if (device->hidden()) return;
  PathData& p = device->currentPath;
  const GState* s = device->top;
  // For nodes (0,0), (5,0), (0,0) the way back covers the same ground, and round caps already give
  // the ends their shape, so the last node is dropped. This shortens currentPath itself, not a
  // copy, and the path stays shortened after the call.
  if (s != nullptr && s->stroke.cap == 1 && s->stroke.join == 1 && p.count == 3 && p.nodes != nullptr &&
      p.nodes[2].x == p.nodes[0].x && p.nodes[2].y == p.nodes[0].y)
    p.count = 2;
  device->strokePath(&p, 0);
}

// This test and the three after it need a non-null device; a missing state or space answers false.
bool strokeSpaceIsIndexed(const RenderDevice* device) {
  return device->top != nullptr && device->top->stroke.space != nullptr && spaceIsIndexed(device->top->stroke.space);
}
bool fillSpaceIsIndexed(const RenderDevice* device) {
  return device->top != nullptr && device->top->fill.space != nullptr && spaceIsIndexed(device->top->fill.space);
}
bool strokeSpaceIsLab(const RenderDevice* device) {
  return device->top != nullptr && device->top->stroke.space != nullptr && spaceIsLab(device->top->stroke.space);
}
bool fillSpaceIsLab(const RenderDevice* device) {
  return device->top != nullptr && device->top->fill.space != nullptr && spaceIsLab(device->top->fill.space);
}

uint32_t getDeviceFillColor(const RenderDevice* device) {
  if (device == nullptr || device->top == nullptr) return 0;
  uint8_t bgra[4] = {0, 0, 0, 0};
  if (!colourToBgra(device->top->fill.space, device->top->fill.components, bgra)) return 0;
  // Blue goes in the lowest byte whatever the machine's byte order: opaque red, with bytes 0, 0,
  // 255, 255, becomes 0xFFFF0000.
  return static_cast<uint32_t>(bgra[0]) | (static_cast<uint32_t>(bgra[1]) << 8) |
         (static_cast<uint32_t>(bgra[2]) << 16) | (static_cast<uint32_t>(bgra[3]) << 24);
}

Fixed26 getDeviceFontSize(const RenderDevice* device) {
  if (device == nullptr || device->top == nullptr || device->top->fontSize <= 0) return 12 * FIXED26_ONE;
  return device->top->fontSize;
}

}  // namespace vex
