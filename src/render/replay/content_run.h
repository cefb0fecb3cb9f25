// Replaying compiled content onto a render device: a run walks the tokens
// in order and calls each operator's handler, between the device's run and
// page brackets, and stops early on a handler's non-zero result or on
// cancellation.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/geometry.h"

namespace vex {

class FormXObject;

class PdfResources;
class RenderDevice;
struct CompiledContent;

struct ContentRun {
  int32_t nested = 0;  // 0: a top-level run
  Matrix matrix = MATRIX_IDENTITY;  // the run's base matrix
  CompiledContent* content = nullptr;
  PdfResources* resources = nullptr;
  RenderDevice* device = nullptr;
  const std::atomic<int32_t>* cancel = nullptr;  // bit value 2 stops the run
};

constexpr int32_t kRunCancelled = -1;
// A nested run refused because the device chain is already too deep or its
// content is already running in it.
constexpr int32_t kRunTooDeep = -3;

// 0 when every operation ran (or nothing was to run, or no device), -1 when
// cancelled, else the first non-zero handler result (1: malformed operator).
// A top-level run clears the resources' used counters, installs the matrix,
// and brackets the operations with beginPage / endPage and resetGState.
int32_t replayContent(const ContentRun* run);
// As replayContent, always installing the run's matrix, without the page
// brackets (a form's or group's content on a device of its own).
int32_t replayFormContent(const ContentRun* run);
// Replays a loaded form's content on a one-state copy of the device's top
// state whose CTM is the form's matrix times the current one (no BBox clip,
// no group), then gives the device its own stack back. Nothing when the copy
// cannot be made, or when the same form stream is already being replayed on
// the device (a form that draws itself again through its resources).
void replayFormOnStateCopy(RenderDevice* device, FormXObject* form, PdfResources* callerResources);

// Marks a form stream as being drawn on a device chain for the guard's
// lifetime. A form object is made afresh for every resource entry, so a
// form that draws itself through the resources of others gets new objects
// at every level: only its stream's object number shows the cycle, and a
// form already being drawn on the chain is not entered again.
class FormCycleGuard {
 public:
  FormCycleGuard(RenderDevice* device, const FormXObject* form);
  ~FormCycleGuard();
  FormCycleGuard(const FormCycleGuard&) = delete;
  FormCycleGuard& operator=(const FormCycleGuard&) = delete;
  bool entered() const { return entered_; }

 private:
  const RenderDevice* root_;
  int32_t objNum_ = 0, gen_ = 0;
  const FormCycleGuard* outer_ = nullptr;
  bool entered_ = false;
};

}  // namespace vex
