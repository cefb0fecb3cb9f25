/*
 * Replays compiled content by calling, for each token, the handler found in the operator table.
 * Both public entry points share one routine, which refuses runs nested too deep, opens the run on
 * the device, prepares matrix and page as the kind of run needs, walks the tokens and then closes
 * what it opened. A form drawn on a copied state swaps the device's top state, replays as a nested
 * run and hands the saved stack back. A per-thread chain of guards records the form streams being
 * drawn, so that a form reached again through itself is not entered.
 */
#include "render/replay/content_run.h"

#include "base/mem.h"
#include "document/pages/form_xobject.h"
#include "document/pages/pdf_resources.h"
#include "render/content/compiled_content.h"
#include "render/content/operator_table.h"
#include "render/device/render_device.h"

namespace vex {

namespace {

constexpr int32_t kCancelBit = 2;

void installMatrix(RenderDevice* device, const Matrix& m) {
  device->baseMatrix = m;
  if (device->top == nullptr) device->resetGState();
  if (device->top == nullptr) return;
  device->top->ctm = m;
  // This matrix is the text matrix times the CTM, so it must be rebuilt when the CTM is replaced,
  // or text would still be placed by the old one.
  device->top->textToDevice = device->top->textMatrix;
  concatMatrix(device->top->textToDevice, m);
}

int32_t walk(const ContentRun* run, RenderDevice* device) {
  if (run->content == nullptr) return 0;
  bool first = true;
  for (const OperatorChunk* c = run->content->firstOperators; c != nullptr; c = c->next) {
    for (int32_t i = 0; i < c->count; ++i) {
      // The flag is first looked at before the second token, so a run that is already cancelled
      // still handles its first one.
      if (!first && run->cancel != nullptr && (run->cancel->load(std::memory_order_relaxed) & kCancelBit) != 0)
        return kRunCancelled;
      first = false;
      const OperatorToken* t = &c->tokens[i];
      // The bound must be checked before the table is indexed; unknown operators are skipped, not
      // treated as errors.
      if (t->op >= kOperatorCount) continue;
      const OperatorHandler h = kOperatorTable[t->op].handler;
      if (h == nullptr) continue;
      // Set anew for each token, because a nested run started by a handler overwrites these
      // fields.
      device->currentOperation = t;
      device->currentResources = run->resources;
      device->currentChunk = c;
      const int32_t r = h(t, run->resources, device);
      if (r != 0) return r;
    }
  }
  return 0;
}

int32_t replay(const ContentRun* run, bool form) {
  if (run == nullptr || run->device == nullptr) return 0;
  RenderDevice* device = run->device;
  NestedRun guard(device, run->content);
  // Refusal comes before beginRun, so there is nothing to close. After beginRun there is no early
  // return, which keeps the brackets paired.
  if (!guard.entered()) return kRunTooDeep;
  device->beginRun();
  const bool topLevel = !form && run->nested == 0;
  if (topLevel) {
    // The image budget counts per page run: nested runs (forms sharing the
    // page's resources, groups, soft masks) add to the same count.
    if (run->resources != nullptr) {
      run->resources->clearUsedFlags();
      run->resources->imageByteTotal = 0;
    }
    installMatrix(device, run->matrix);
    device->beginPage();
  } else if (form) {
    installMatrix(device, run->matrix);
  }
  const std::atomic<int32_t>* outerCancel = device->cancel;
  if (topLevel && run->cancel != nullptr) device->cancel = run->cancel;
  const int32_t result = walk(run, device);
  device->cancel = outerCancel;
  if (topLevel) {
    device->endPage();
    device->resetGState();
  }
  device->endRun();
  return result;
}

}  // namespace

int32_t replayContent(const ContentRun* run) { return replay(run, false); }

int32_t replayFormContent(const ContentRun* run) { return replay(run, true); }

// The form streams being drawn on this thread, innermost first.
thread_local const FormCycleGuard* formsInProgress = nullptr;

FormCycleGuard::FormCycleGuard(RenderDevice* device, const FormXObject* form) : root_(chainRoot(device)) {
  if (form->value.kind == KIND_STREAM && form->value.stream != nullptr) {
    objNum_ = form->value.stream->objNum;
    gen_ = form->value.stream->gen;
  }
  if (objNum_ > 0)
    for (const FormCycleGuard* g = formsInProgress; g != nullptr; g = g->outer_)
      if (g->root_ == root_ && g->objNum_ == objNum_ && g->gen_ == gen_) return;  // already drawing: a cycle
  outer_ = formsInProgress;
  formsInProgress = this;
  entered_ = true;
}

// Guards live on the stack and end in reverse order, so restoring the outer link is enough to
// unlink this one.
FormCycleGuard::~FormCycleGuard() {
  if (entered_) formsInProgress = outer_;
}

void replayFormOnStateCopy(RenderDevice* device, FormXObject* form, PdfResources* callerResources) {
  const FormCycleGuard guard(device, form);
  if (!guard.entered()) return;
  GState* saved = device->top;
  GState* copy = static_cast<GState*>(memAlloc(sizeof(GState)));
  if (copy == nullptr) return;
  copy->init(saved, nullptr);
  Matrix m = form->matrix;
  concatMatrix(m, saved->ctm);
  copy->ctm = m;
  device->top = copy;
  ContentRun run;
  // Marks the run as nested so that replay leaves the matrix and state alone; a top-level run
  // would overwrite the CTM just computed.
  run.nested = 1;
  run.content = form->content;
  run.resources = form->resources != nullptr ? form->resources : callerResources;
  run.device = device;
  replayContent(&run);
  // The form may have pushed states of its own, so the top need not be the copy any more; the
  // whole stack is replaced, not one state popped.
  device->replaceStateStack(saved);
}

}  // namespace vex
