// Handlers of the text operators: text objects (BT, ET), text state (Tc, Tw,
// Tz, TL, Tf, Tr, Ts), positioning (Td, TD, Tm, T*), showing (Tj, TJ, ', ")
// with the dispatch to the device's text slots, and d0 / d1.
#include "render/replay/text_dispatch.h"

#include "document/pages/pdf_resources.h"
#include "fonts/pdf_font.h"
#include "render/device/render_device.h"
#include "render/replay/operands.h"
#include "render/replay/operator_handlers.h"
#include "render/text/font_access.h"
#include "render/text/text_showing.h"

namespace vex {

namespace {

// The product is cached, so a handler that changes textMatrix has to refresh it; opTextMatrix does
// so through this call, while opBeginText can copy ctm because its text matrix is the identity.
void updateTextToDevice(GState* s) {
  s->textToDevice = s->textMatrix;
  concatMatrix(s->textToDevice, s->ctm);
}

// Works from the start of the line, not from where the last shown text ended, so x returns to
// lineX. Leading is subtracted: with lineY 700 and leading 12 the next line starts at 688, and a
// negative leading moves up.
void nextLine(GState* s) {
  s->lineY = fixedWrapSub(s->lineY, s->leading);
  s->textX = s->lineX;
  s->textY = s->lineY;
}

// The offset is relative to the start of the current line, whatever textX has become since. From a
// line start of (72, 700), the operands 0 and -14 give (72, 686) for both the line start and the
// text position.
void moveText(GState* s, Fixed26 tx, Fixed26 ty) {
  s->lineX = fixedWrapAdd(s->lineX, tx);
  s->lineY = fixedWrapAdd(s->lineY, ty);
  s->textX = s->lineX;
  s->textY = s->lineY;
}

// The string of a show operator: the operand when it is a string, else null.
const PdfObject* stringOrNull(const PdfObject* v) { return v != nullptr && v->kind == KIND_STRING ? v : nullptr; }

// Runs one text state setter on operand 1 (nothing without an operand).
template <typename F>
int32_t withNumber(const OperatorToken* token, RenderDevice* device, F set) {
  OperandWalk ops(token);
  if (ops.count() < 1 || device->top == nullptr) return 0;
  set(device->top, numberOf(ops.operand(1)));
  return 0;
}

}  // namespace

namespace {

// The shared steps of both dispatches; `show` calls the chosen slot.
template <typename Show>
void dispatch(RenderDevice* device, bool nonZeroString, Show show) {
  // Dereferences top and its font unchecked, so canShow must have passed first.
  PdfFont* font = device->top->font;
  // Loading has to precede the slot choice below, which reads the font's flags again to pick the
  // writing mode.
  if ((fontFlags(font) & FONT_FLAG_LOADED) == 0) loadFontDescription(font);
  beginFontUse(font);
  applyFaceStyle(font);
  // TEXT_FLAG_SHOWING is set only around the slot call and cleared after it, whereas
  // TEXT_FLAG_SHOWN is left set, recording that some string with a nonzero byte was dispatched.
  device->textFlags |= TEXT_FLAG_SHOWING;
  if (nonZeroString) device->textFlags |= TEXT_FLAG_SHOWN;
  show(font, fontKind(font) == FONT_KIND_TYPE3, (fontFlags(font) & FONT_FLAG_VERTICAL) != 0);
  device->textFlags &= ~TEXT_FLAG_SHOWING;
  endFontUse(font);
}

// Both dispatches ask this before they scan the value for nonzero bytes, so the scan never
// receives null. The order matters too: top is tested before its font is read.
bool canShow(const RenderDevice* device, const void* value) {
  return !device->hidden() && value != nullptr && device->top != nullptr && device->top->font != nullptr;
}

}  // namespace

void dispatchShowText(RenderDevice* device, const PdfObject* string) {
  if (!canShow(device, string)) return;
  dispatch(device, textHasNonZeroByte(string), [&](PdfFont* font, bool type3, bool vertical) {
    if (type3) vertical ? device->showType3TextVertical(font, string) : device->showType3Text(font, string);
    else vertical ? device->showTextVertical(font, string) : device->showText(font, string);
  });
}

void dispatchShowTextArray(RenderDevice* device, const PdfArray* array) {
  if (!canShow(device, array)) return;
  // Marked here, not by the device: a device that draws nothing (the
  // probe that asks whether an appearance shows text) shows no array.
  dispatch(device, textArrayHasNonZeroByte(array), [&](PdfFont* font, bool type3, bool vertical) {
    if (type3) vertical ? device->showType3TextArrayVertical(font, array) : device->showType3TextArray(font, array);
    else vertical ? device->showTextArrayVertical(font, array) : device->showTextArray(font, array);
  });
}

int32_t opBeginText(const OperatorToken*, PdfResources*, RenderDevice* device) {
  GState* s = device->top;
  if (s != nullptr) {
    // With an identity text matrix the product with ctm is ctm itself, so no multiplication is
    // needed.
    s->textMatrix = MATRIX_IDENTITY;
    s->textToDevice = s->ctm;
    s->lineX = s->lineY = s->textX = s->textY = 0;
  }
  // Done even without a graphics state, so that no outline left from an earlier text object joins
  // the clip of this one.
  emptyPath(device->textClipPath);
  return 0;
}

int32_t opEndText(const OperatorToken*, PdfResources*, RenderDevice* device) {
  PathData& clip = device->textClipPath;
  GState* s = device->top;
  // A path of one node or none encloses no area; it is not applied as a clip, and the next BT
  // empties it.
  if (s == nullptr || clip.nodes == nullptr || clip.count <= 1) return 0;
  // The clip is applied under an identity ctm so that the collected coordinates are taken as they
  // stand. The state's own matrix must be put back afterwards, or later drawing would lose its
  // transform.
  const Matrix saved = s->ctm;
  s->ctm = MATRIX_IDENTITY;
  device->clipPath(&clip, 1);
  // The top state is read again instead of reusing s, so the restore does not depend on the
  // pointer surviving the clip call.
  if (device->top != nullptr) device->top->ctm = saved;
  emptyPath(clip);
  return 0;
}

int32_t opCharSpacing(const OperatorToken* token, PdfResources*, RenderDevice* device) {
  return withNumber(token, device, [](GState* s, Fixed26 v) { s->charSpacing = v; });
}
int32_t opWordSpacing(const OperatorToken* token, PdfResources*, RenderDevice* device) {
  return withNumber(token, device, [](GState* s, Fixed26 v) { s->wordSpacing = v; });
}
// This is the value T*, ' and \" subtract to reach the next line; TD overwrites it as well.
int32_t opLeading(const OperatorToken* token, PdfResources*, RenderDevice* device) {
  return withNumber(token, device, [](GState* s, Fixed26 v) { s->leading = v; });
}
int32_t opRise(const OperatorToken* token, PdfResources*, RenderDevice* device) {
  return withNumber(token, device, [](GState* s, Fixed26 v) { s->rise = v; });
}
// An operand of 50 is stored as 0.5, and 100 as 1.
int32_t opHorizontalScale(const OperatorToken* token, PdfResources*, RenderDevice* device) {
  // Held as a fraction: the value divided by 100, truncating.
  return withNumber(token, device, [](GState* s, Fixed26 v) { s->horizontalScale = v / 100; });
}

int32_t opRenderMode(const OperatorToken* token, PdfResources*, RenderDevice* device) {
  OperandWalk ops(token);
  int32_t mode = 0;
  // When the operand is not accepted as an integer, the mode in force stays.
  if (ops.count() < 1 || device->top == nullptr || !integerOf(ops.operand(1), &mode)) return 0;
  device->top->renderMode = mode;
  return 0;
}

int32_t opFont(const OperatorToken* token, PdfResources* resources, RenderDevice* device) {
  OperandWalk ops(token);
  if (ops.count() < 1 || device->top == nullptr) return 0;
  // Stays null when the operand is no name or the lookup finds no font. That null replaces the
  // previous font, so later show operators draw nothing until another Tf succeeds.
  PdfFont* font = nullptr;
  const PdfObject* name = ops.operand(1);
  if (resources != nullptr && name->kind == KIND_NAME && name->name != nullptr) {
    ResourceEntry* e = findResourceByName(&resources->fonts, name->name);
    if (e != nullptr && e->font != nullptr) {
      // The count stops at INT32_MAX, since incrementing past it would be signed overflow.
      if (e->useCount < INT32_MAX) e->useCount++;
      // Every font the font services make is a PdfFont.
      font = static_cast<PdfFont*>(e->font);
    }
  }
  device->top->font = font;
  // A missing size gives 0; the previous size is not kept.
  device->top->fontSize = ops.count() >= 2 ? numberOf(ops.operand(2)) : 0;
  return 0;
}

int32_t opMoveText(const OperatorToken* token, PdfResources*, RenderDevice* device) {
  OperandWalk ops(token);
  if (ops.count() < 2 || device->top == nullptr) return 0;
  moveText(device->top, numberOf(ops.operand(1)), numberOf(ops.operand(2)));
  return 0;
}

int32_t opMoveTextSetLeading(const OperatorToken* token, PdfResources*, RenderDevice* device) {
  OperandWalk ops(token);
  if (ops.count() < 2 || device->top == nullptr) return 0;
  const Fixed26 ty = numberOf(ops.operand(2));
  // The leading is the negated y offset: operands 0 and -14 move down 14 and set leading to 14, so
  // a following T* moves down another 14. The wrapping negation keeps the smallest Fixed26 value
  // from overflowing.
  device->top->leading = fixedWrapNeg(ty);
  moveText(device->top, numberOf(ops.operand(1)), ty);
  return 0;
}

int32_t opTextMatrix(const OperatorToken* token, PdfResources*, RenderDevice* device) {
  OperandWalk ops(token);
  GState* s = device->top;
  if (ops.count() < 6 || s == nullptr) return 0;
  // The operands replace the text matrix and are not multiplied into it. Its last two entries
  // carry the new position, which is why the line start and text position go back to 0.
  s->textMatrix = {numberOf(ops.operand(1)), numberOf(ops.operand(2)), numberOf(ops.operand(3)),
                   numberOf(ops.operand(4)), numberOf(ops.operand(5)), numberOf(ops.operand(6))};
  s->lineX = s->lineY = s->textX = s->textY = 0;
  // Must follow the assignment above, as it reads the new text matrix.
  updateTextToDevice(s);
  return 0;
}

int32_t opNextLine(const OperatorToken*, PdfResources*, RenderDevice* device) {
  if (device->top != nullptr) nextLine(device->top);
  return 0;
}

int32_t opShowText(const OperatorToken* token, PdfResources*, RenderDevice* device) {
  OperandWalk ops(token);
  if (ops.count() < 1) return 0;
  // Takes the last operand, so surplus operands before the string are ignored; anything but a
  // string becomes null and shows nothing.
  dispatchShowText(device, stringOrNull(ops.last()));
  return 0;
}

int32_t opShowTextArray(const OperatorToken* token, PdfResources*, RenderDevice* device) {
  OperandWalk ops(token);
  if (ops.count() < 1) return 0;
  // Unlike Tj, this reads the first operand.
  const PdfObject* a = ops.operand(1);
  dispatchShowTextArray(device, a->kind == KIND_ARRAY ? a->array : nullptr);
  return 0;
}

int32_t opQuote(const OperatorToken* token, PdfResources*, RenderDevice* device) {
  OperandWalk ops(token);
  if (ops.count() < 1) return 0;
  // The move comes before the show and does not depend on it: the line advances even when drawing
  // is hidden or the operand is no string.
  if (device->top != nullptr) nextLine(device->top);
  dispatchShowText(device, stringOrNull(ops.last()));
  return 0;
}

int32_t opDoubleQuote(const OperatorToken* token, PdfResources*, RenderDevice* device) {
  OperandWalk ops(token);
  // With fewer than three operands nothing happens at all, not even the move to the next line.
  if (ops.count() < 3 || device->top == nullptr) return 0;
  // Word spacing comes first, then character spacing. Both stay in the state for later text, as if
  // set by Tw and Tc.
  device->top->wordSpacing = numberOf(ops.operand(1));
  device->top->charSpacing = numberOf(ops.operand(2));
  nextLine(device->top);
  dispatchShowText(device, stringOrNull(ops.operand(3)));
  return 0;
}

int32_t opGlyphWidth(const OperatorToken*, PdfResources*, RenderDevice*) {
  // The glyph procedure's metrics come from the font.
  return 0;
}

}  // namespace vex
