// The graphics state: one GState record per stack entry with its fill paint
// and stroke style, the text state, the clip and soft masks. States are
// copied on q (with their own dash array; masks and a deferred clip path
// borrowed from the state below) and released on Q.
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace vex {

class ColorSpaceBase;
class PdfFont;
class PdfPatternBase;
class Raster8;
struct PathData;

struct PaintColor {
  ColorSpaceBase* space;      // default: the DeviceGray singleton
  uint32_t components[16];  // device bytes 0-255, or palette indices and Lab values
  uint32_t alpha;         // 0-255
  PdfPatternBase* pattern;
};

struct StrokeStyle {
  Fixed26* dash;  // owned memAlloc array of dashCount values, or null
  Fixed26 dashPhase;
  int32_t dashCount;
  Fixed26 lineWidth;
  Fixed26 miterLimit;
  int32_t cap;   // 0 butt, 1 round, 2 square
  int32_t join;  // 0 miter, 1 round, 2 bevel
  // The stroke paint, components before the space.
  uint32_t components[16];
  ColorSpaceBase* space;
  uint32_t alpha;
  PdfPatternBase* pattern;
};

struct GState {
  Matrix ctm;
  FixedRect clipBox;  // device space
  PaintColor fill;
  StrokeStyle stroke;
  Matrix textMatrix;
  Matrix textToDevice;  // textMatrix x ctm
  Fixed26 charSpacing;
  Fixed26 wordSpacing;
  Fixed26 leading;
  Fixed26 horizontalScale;
  int32_t renderMode;
  Fixed26 rise;
  PdfFont* font;
  Fixed26 fontSize;
  Fixed26 lineX, lineY;  // start of the text line, in text space
  Fixed26 textX, textY;  // where the next glyph goes, in text space
  uint8_t pendingClip;   // 2 after W, 1 after W*
  uint8_t alphaIsShape;
  uint8_t clipApplied;
  uint8_t overprint;  // bit 0 stroking (OP), bit 1 filling (op)
  int32_t blendMode;  // 1: Normal
  Raster8* softMask;
  int32_t softMaskBorrowed;
  uint32_t softMaskColour;
  int32_t softMaskX, softMaskY;
  Raster8* clipMask;
  int32_t clipMaskBorrowed;
  int32_t clipMaskX, clipMaskY;
  // A clip path whose mask is not drawn yet (a device may defer it, so that
  // paths filled under it take only their own part): the device path (owned
  // unless borrowed), its fill rule, the pixel rectangle its mask covers and
  // the clip box once that mask joins an earlier one. clipMask is the mask
  // from before it.
  PathData* deferredClip;
  int32_t deferredClipBorrowed;
  int32_t deferredNonzero;
  int32_t deferredRect[4];
  FixedRect deferredWholeBox;
  GState* previous;
  // Stack bookkeeping: the number of states from the bottom up to this one,
  // and the q operators ignored on this state because the stack was full
  // (their Qs are ignored too).
  int32_t depth;
  int32_t ignoredSaves;

  // With a source: a copy of it (own dash array, masks marked borrowed) on
  // top of `below`. Without: the defaults, identity CTM, no previous state.
  void init(const GState* source, GState* below);
  // Frees the dash array, the masks and the deferred clip this state owns.
  void release();
  // Drops the deferred clip path (freed when owned).
  void releaseDeferredClip();
};

// The deepest q nesting kept; saves beyond it are counted and ignored, and so
// are their matching restores.
constexpr int32_t kMaxStateDepth = 4096;

// Fixed26 to 0-255: 255 at 1.0 or more, 0 at 0 or less, else rounded.
uint32_t alphaByte(Fixed26 v);

}  // namespace vex
