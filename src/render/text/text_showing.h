// The walk shared by the text-showing slots of the painting devices
// (TextDrawingDevice): per operation the scales and spacings of the text
// state, per code its metrics, glyph origin and advance, TJ numbers; and
// the painting of an outline text path by render mode with the text-clip
// append of the clipping modes.
#pragma once

#include "base/geometry.h"
#include "base/path.h"
#include "base/pdf_object.h"

namespace vex {

class PdfFont;
class RenderDevice;
struct TextCode;

// One text-showing operation. A subclass draws each glyph at its origin;
// the walk moves the text position of the device's top state.
class TextShowing {
 public:
  TextShowing(RenderDevice* device, PdfFont* font, bool vertical) : device_(device), font_(font), vertical_(vertical) {}
  virtual ~TextShowing() = default;
  TextShowing(const TextShowing&) = delete;
  TextShowing& operator=(const TextShowing&) = delete;

  // Reads the text state: hs = size x Tz, cs = Tc x Tz, ws = Tw x Tz. False
  // when the device has no state.
  bool setUp();
  void showString(const PdfObject* string);
  // Strings are shown (bit 1 of textFlags set for one with a non-zero
  // byte); any other element moves the position back by N/1000 em.
  void showArray(const PdfArray* array);

 protected:
  // Draws the glyph of a code with its origin (x, y) in text space.
  virtual void drawGlyph(const TextCode& code, Fixed26 x, Fixed26 y) = 0;

  RenderDevice* device_;
  PdfFont* font_;
  bool vertical_;
  int32_t mode_ = 0;
  Fixed26 size_ = 0, hs_ = 0, cs_ = 0, ws_ = 0;

 private:
  void place(const TextCode& code);
};

// Paints or collects one operation's text path by the top state's render
// mode; nothing for a path of fewer than 2 nodes.
void drawTextPath(RenderDevice* device, PathData* path);
// Appends a copy of the path, mapped by the current CTM, to the device's
// text-clip path (emptied when it cannot grow).
void appendToTextClipPath(RenderDevice* device, const PathData& path);
// Whether a shown string (or a string of a TJ array) has a byte other than
// 0: what marks a device's text as shown.
bool textHasNonZeroByte(const PdfObject* string);
bool textArrayHasNonZeroByte(const PdfArray* array);

}  // namespace vex
