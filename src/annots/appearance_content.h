// Content text of generated annotation appearances: a growing text buffer,
// the two path writers (a stroked and a filled block, each between q and Q)
// and the plain fill-colour line of the icon appearances. Every operator
// line ends with "\r\n"; path numbers and colour components are written as
// reals for PDF syntax (formatReal), so the text never depends on the
// process locale. Used by every class that builds its appearance and by page
// editing when it creates annotations.
#pragma once

#include <cstdint>

#include "base/fixed26.h"
#include "base/mem_block.h"
#include "base/path.h"

namespace vex {

// Text appended in a block grown in steps of 4096 bytes, by at least half of
// what it holds, always NUL-terminated. An append that
// cannot grow the block fails the buffer for good (ok() false), so a writer
// checks once at the end.
class ContentText {
 public:
  ContentText() = default;
  ContentText(const ContentText&) = delete;
  ContentText& operator=(const ContentText&) = delete;

  void append(const char* text);
  void append(const char* text, int64_t length);
  // A real as formatReal writes it, then a space.
  void appendReal(float value);
  // The three colour components of 0xAARRGGBB (each byte / 255) as reals.
  void appendRgb(uint32_t color);
  // "/name gs\r\n".
  void appendGState(const char* name);

  // Fails the buffer (a piece could not be made).
  void fail() { ok_ = false; }
  bool ok() const { return ok_; }
  int32_t length() const { return static_cast<int32_t>(length_); }
  // The bytes the block has room for.
  int64_t capacity() const { return capacity_; }
  const char* text() const { return length_ > 0 ? block_.get() : ""; }
  // Hands the text over (null when the buffer failed or is empty).
  MemBlock<char> take();

 private:
  bool reserve(int64_t extra);
  MemBlock<char> block_;
  int64_t length_ = 0;
  int64_t capacity_ = 0;
  bool ok_ = true;
};

// "q", the stroke colour ("r g b RG") when color is given, "w", the join
// ("j") and cap ("J") digits (each clamped to 0-2), "/gsName gs" when a name
// is given, the path, "S", "Q". Null for an empty path or when memory ran
// out.
MemBlock<char> buildStrokeContent(const PathData& path, const Fixed26* width, const uint32_t* color,
                                  const char* gsName, int32_t cap, int32_t join);
// "q", "/gsName gs" when a name is given, "r g b rg" when a colour is given,
// the path, "f" (non-zero winding) or "f*", "Q". Null for an empty path or
// when memory ran out.
MemBlock<char> buildFillContent(const PathData& path, bool nonZero, const uint32_t* color, const char* gsName);

// The fill-colour line of the icon appearances: "%f %f %f rg\r\n" with each
// byte / 255 printed with six decimals and '.' as the separator.
void appendIconFillColor(ContentText* out, uint32_t color);

}  // namespace vex
