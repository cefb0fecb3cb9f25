// The Type 3 text-showing slots that every painting device shares: each
// glyph's procedure runs as a nested run on the same device, on a one-state
// copy of the current state whose CTM maps glyph space to the device, and
// the text position moves by the font's widths.
#include <cstring>

#include "base/mem.h"
#include "render/content/compiled_content.h"
#include "render/content/operator_table.h"
#include "render/device/render_device.h"
#include "render/replay/content_run.h"
#include "render/text/font_access.h"
#include "render/text/text_codes.h"
#include "render/text/text_showing.h"

namespace vex {

namespace {

// Glyph procedures may show text again, in any Type 3 font: nested glyph
// runs are counted over each outermost Type 3 operation, so that glyphs
// whose procedures show many glyphs of their own cannot multiply without
// end. (Depth and a glyph running inside itself are bounded by the nested
// run guard of the replay.)
constexpr int64_t kNestedGlyphBudget = 65536;

// A glyph procedure that opens with d1 describes a shape, not a picture:
// whatever it paints, strokes included, shows in the text's colour.
bool isShapeGlyph(const CompiledContent* procedure) {
  const OperatorChunk* c = procedure->firstOperators;
  return c != nullptr && c->count > 0 && c->tokens[0].op == OP_d1;
}

// The text paints with the stroke colour in the stroking-only modes and
// with the fill colour otherwise; the glyph's fills and strokes take it.
// Set through the device so that drawing devices see the new paint.
void paintShapeInTextColour(RenderDevice* device) {
  GState* state = device->top;
  const bool strokeOnly = state->renderMode == 1 || state->renderMode == 5;
  if (strokeOnly) {
    state->fill.space = state->stroke.space;
    state->fill.alpha = state->stroke.alpha;
    device->setFillColor(state->stroke.components);
    state->fill.pattern = state->stroke.pattern;
  } else {
    state->stroke.space = state->fill.space;
    state->stroke.alpha = state->fill.alpha;
    state->stroke.pattern = state->fill.pattern;
    device->setStrokeColor(state->fill.components);
  }
}

// Draws the glyph of one code with its origin at (tx, ty) in text space;
// the device's CTM is the operation's textToDevice.
// A font without resources of its own shows its glyphs with those of the
// content that uses it (files written before fonts carried resources rely on
// it); the caller passes them.
void runType3Glyph(RenderDevice* device, PdfFont* font, PdfResources* callerResources, uint32_t code, Fixed26 hs,
                   Fixed26 size, Fixed26 tx, Fixed26 ty) {
  CompiledContent* procedure = type3GlyphProcedure(font, code);
  GState* saved = device->top;
  if (procedure == nullptr || saved == nullptr) return;
  RenderDevice* root = chainRoot(device);
  if (root->glyphRunDepth > 0) {
    if (root->nestedGlyphsLeft <= 0) return;  // beyond the budget a glyph draws nothing
    --root->nestedGlyphsLeft;
  }
  GState* state = static_cast<GState*>(memAlloc(sizeof(GState)));
  if (state == nullptr) return;
  state->init(saved, nullptr);
  Matrix m = type3FontMatrix(font);
  scaleMatrix(m, hs, size);
  m.e = fixedWrapAdd(fixedMul(m.e, hs), tx);
  m.f = fixedWrapAdd(fixedMul(m.f, size), ty);
  concatMatrix(m, saved->ctm);
  state->ctm = m;
  device->top = state;
  const bool shape = isShapeGlyph(procedure);
  if (shape) paintShapeInTextColour(device);
  const bool wasLocked = device->colourLocked;
  device->colourLocked = shape;
  ContentRun run;
  run.nested = 1;
  run.content = procedure;
  run.resources = type3Resources(font);
  if (run.resources == nullptr) run.resources = callerResources;
  run.device = device;
  ++root->glyphRunDepth;
  (void)replayContent(&run);
  --root->glyphRunDepth;
  device->colourLocked = wasLocked;
  // Whatever the procedure left on its stack goes; the operation's state
  // is the top again.
  device->replaceStateStack(saved);
}

// Whatever the render mode, text-space positions and the glyph matrices
// reach the device through textToDevice for the whole operation.
class Type3Text : public TextShowing {
 public:
  using TextShowing::TextShowing;

  bool begin() {
    if (!setUp()) return false;
    RenderDevice* root = chainRoot(device_);
    if (root->glyphRunDepth == 0) root->nestedGlyphsLeft = kNestedGlyphBudget;
    GState* s = device_->top;
    savedCtm_ = s->ctm;
    s->ctm = s->textToDevice;
    // Glyph runs replace the device's current resources: keep the caller's.
    callerResources_ = device_->currentResources;
    return true;
  }

  void end() {
    if (device_->top != nullptr) device_->top->ctm = savedCtm_;
  }

 protected:
  void drawGlyph(const TextCode& c, Fixed26 x, Fixed26 y) override {
    // Mode 3 shows nothing, and so does mode 7 (a clip only): Type 3 glyphs
    // are painted, never collected into the text clip.
    if (mode_ != 3 && mode_ != 7) runType3Glyph(device_, font_, callerResources_, c.code, hs_, size_, x, y);
  }

 private:
  Matrix savedCtm_ = MATRIX_IDENTITY;
  PdfResources* callerResources_ = nullptr;
};

template <typename Body>
void showType3(RenderDevice* device, PdfFont* font, bool vertical, Body body) {
  Type3Text op(device, font, vertical);
  if (!op.begin()) return;
  body(op);
  op.end();
}

}  // namespace

void TextDrawingDevice::showType3Text(PdfFont* font, const PdfObject* string) {
  showType3(this, font, false, [&](Type3Text& op) { op.showString(string); });
}

void TextDrawingDevice::showType3TextArray(PdfFont* font, const PdfArray* array) {
  showType3(this, font, false, [&](Type3Text& op) { op.showArray(array); });
}

void TextDrawingDevice::showType3TextVertical(PdfFont* font, const PdfObject* string) {
  showType3(this, font, true, [&](Type3Text& op) { op.showString(string); });
}

void TextDrawingDevice::showType3TextArrayVertical(PdfFont* font, const PdfArray* array) {
  showType3(this, font, true, [&](Type3Text& op) { op.showArray(array); });
}

}  // namespace vex
