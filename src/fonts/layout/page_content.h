// PageContent: the builder of content-stream text that the application and
// the appearance writers fill operator by operator, with the operations that
// involve fonts and named resources (font selection, text in one piece or in
// laid-out lines, gs and Do). The plain operators live with the application
// interface; this record and its append rule are shared by both.
#pragma once

#include <cstdint>

#include "base/fixed26.h"

namespace vex {

struct ResourceEntry;

class PageContent {
 public:
  static constexpr int32_t kGrowStep = 4096;

  // An empty text in a buffer of 4096 bytes (none when memory ran out:
  // every append then fails and the text stays empty).
  PageContent();
  ~PageContent();
  PageContent(const PageContent&) = delete;
  PageContent& operator=(const PageContent&) = delete;

  // Appends n bytes: while length + n + 1 >= capacity the capacity grows by
  // 4096, then the bytes are copied and NUL-terminated. False, and nothing
  // appended, when the buffer cannot grow or would pass 2 GiB.
  bool append(const void* bytes, int64_t n);
  bool appendText(const char* text);
  // A printf-formatted operator with every ',' turned into '.', so that a
  // locale with a decimal comma still writes PDF numbers.
  bool appendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // "/" name and after in one piece (all or nothing); false for null.
  bool appendNamed(const ResourceEntry* entry, const char* after);
  // Drops what was appended after mark (an operator that did not fit whole).
  void truncateTo(int32_t mark);

  // "/name size Tf"; remembers the entry and the size. Null: nothing.
  void setFont(ResourceEntry* entry, float size);
  // The text in the current font (lines split at CR/LF); nothing without a
  // font or for an empty text.
  void drawText(const uint16_t* text);
  // The text laid out in lines of width (user space) in the current font:
  // drawTextLines with the width in text space. Returns its result.
  int32_t drawText2(int32_t alignment, const uint16_t* text, Fixed26 width, int32_t wrap);
  // "/name gs" and "/name Do"; nothing for a null entry.
  void setGState(const ResourceEntry* entry);
  void drawImage(const ResourceEntry* entry);
  void drawForm(const ResourceEntry* entry);

  // Line layout (line_layout.cpp). Alignment 1 centred, 2 right, else left
  // (right-to-left lines then right-aligned). drawTextLines takes the width
  // in text space and returns 0 without a font, else the number of "T*"
  // written plus one. drawTextLinesLimited takes the width in user space,
  // always wraps, stops after maximum lines and returns (lines << 20) |
  // index in the text where it stopped, the first unit not written (each
  // field saturated), so that a caller can go on from there.
  int32_t drawTextLines(int32_t alignment, const uint16_t* text, Fixed26 width, int32_t wrap);
  int32_t drawTextLinesLimited(int32_t alignment, const uint16_t* text, Fixed26 width, int32_t maximum);

  const char* data() const { return text != nullptr ? text : ""; }

  ResourceEntry* font = nullptr;  // current font, not owned
  float fontSize = 1.0f;
  char* text = nullptr;  // memAlloc block, NUL-terminated
  int32_t length = 0;
  int32_t capacity = 0;
};

}  // namespace vex
