/*
 * Page results are reset in beginPage, restores of the bottom state are counted while content
 * runs, and endPage unwinds leftover states before reading the bottom one's final values.
 */
#include "render/device/state_probe_device.h"

namespace vex {

void StateProbeDevice::beginPage() {
  fillAlphaAtEnd = 255;
  strokeAlphaAtEnd = 255;
  emptyPath(currentPath);
  emptyPath(textClipPath);
  if (top != nullptr) endCtm = top->ctm;
  unbalancedSaves = 0;
  unmatchedRestores = 0;
  inPage_ = true;
}

int32_t StateProbeDevice::restoreState() {
  if (inPage_ && top != nullptr && top->previous == nullptr && unmatchedRestores < INT32_MAX) ++unmatchedRestores;
  return RenderDevice::restoreState();
}

void StateProbeDevice::endPage() {
  inPage_ = false;
  int64_t open = 0;
  while (top != nullptr && top->previous != nullptr) {
    // A state with two ignored saves adds 3: those two and the save that pushed it.
    open += 1 + static_cast<int64_t>(top->ignoredSaves);
    restoreState();
  }
  if (top == nullptr) return;
  open += top->ignoredSaves;
  unbalancedSaves = open > INT32_MAX ? INT32_MAX : static_cast<int32_t>(open);
  clipAtEnd = top->clipApplied;
  endCtm = top->ctm;
  fillAlphaAtEnd = static_cast<uint8_t>(top->fill.alpha);
  strokeAlphaAtEnd = static_cast<uint8_t>(top->stroke.alpha);
}

}  // namespace vex
