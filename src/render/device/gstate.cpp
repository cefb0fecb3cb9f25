/*
 * Sets up, copies and releases graphics states in raw memory, without constructors. A copy starts
 * as the bytes of its source, then gets its own dash array and marks the masks it shares as
 * borrowed, and release skips what is borrowed. A copy must therefore be released before the state
 * that owns those masks.
 */
#include "render/device/gstate.h"

#include <cstring>

#include "base/mem.h"
#include "base/path.h"
#include "raster/raster8.h"
#include "render/device/color_access.h"

namespace vex {

uint32_t alphaByte(Fixed26 v) {
  if (v >= FIXED26_ONE) return 255;
  if (v <= 0) return 0;
  // Adding one half before the shift rounds: 0.5 gives 127.5 + 0.5, so 128.
  return static_cast<uint32_t>(fixedShiftRight(fixedWrapAdd(fixedWrapMulRaw(v, 255), FIXED26_HALF), 26));
}

void GState::init(const GState* source, GState* below) {
  if (source == nullptr) {
    // Overwrites what was there without freeing it, so the record must be fresh or already
    // released.
    memset(static_cast<void*>(this), 0, sizeof(GState));
    ctm = MATRIX_IDENTITY;
    rectSetEmpty(clipBox);
    fill.space = deviceGraySpace();
    fill.alpha = 255;
    stroke.lineWidth = FIXED26_ONE;
    stroke.miterLimit = 10 * FIXED26_ONE;
    stroke.space = deviceGraySpace();
    stroke.alpha = 255;
    textMatrix = MATRIX_IDENTITY;
    textToDevice = MATRIX_IDENTITY;
    horizontalScale = FIXED26_ONE;
    fontSize = FIXED26_ONE;
    blendMode = 1;
    depth = 1;
    return;
  }
  memcpy(static_cast<void*>(this), source, sizeof(GState));
  // The copied pointer is dropped before the allocation: if that fails, the copy has no dash,
  // instead of an array that two states would free.
  stroke.dash = nullptr;
  stroke.dashPhase = 0;
  stroke.dashCount = 0;
  if (source->stroke.dash != nullptr && source->stroke.dashCount > 0) {
    const size_t n = static_cast<size_t>(source->stroke.dashCount);
    Fixed26* copy = static_cast<Fixed26*>(memAlloc(n * sizeof(Fixed26)));
    if (copy != nullptr) {
      memcpy(copy, source->stroke.dash, n * sizeof(Fixed26));
      stroke.dash = copy;
      stroke.dashCount = source->stroke.dashCount;
      stroke.dashPhase = source->stroke.dashPhase;
    }
  }
  if (softMask != nullptr) softMaskBorrowed = 1;
  if (clipMask != nullptr) clipMaskBorrowed = 1;
  if (deferredClip != nullptr) deferredClipBorrowed = 1;
  previous = below;
  depth = below != nullptr ? below->depth + 1 : 1;
  ignoredSaves = 0;
}

// The record itself stays allocated. Pointers and borrowed flags are cleared, so a second call
// finds nothing left to free.
void GState::release() {
  if (softMask != nullptr && !softMaskBorrowed) delete softMask;
  softMask = nullptr;
  softMaskBorrowed = 0;
  softMaskColour = 0;
  if (clipMask != nullptr && !clipMaskBorrowed) delete clipMask;
  clipMask = nullptr;
  clipMaskBorrowed = 0;
  releaseDeferredClip();
  memFree(stroke.dash);
  stroke.dash = nullptr;
  stroke.dashCount = 0;
}

void GState::releaseDeferredClip() {
  if (deferredClip != nullptr && !deferredClipBorrowed) {
    pathReset(*deferredClip);
    delete deferredClip;
  }
  deferredClip = nullptr;
  deferredClipBorrowed = 0;
}

}  // namespace vex
