/*
 * Assembles the operator text of generated appearances in one growing buffer. The append methods
 * all go through the raw append, which reserves room, copies the bytes and restores the
 * terminator. The stroke and fill builders write a saved graphics state, the settings, the path
 * and the paint operator in that order, then take the block. A failure at any step sticks, so the
 * builders skip checks in between and return null at the end.
 */
#include "annots/appearance_content.h"

#include <cstdio>
#include <cstring>

#include "base/number_text.h"

namespace vex {

namespace {

constexpr int64_t kStep = 4096;

float componentOf(uint32_t color, int shift) { return static_cast<float>((color >> shift) & 0xFF) / 255.0f; }

char digitOf(int32_t v) { return static_cast<char>('0' + (v < 0 ? 0 : v > 2 ? 2 : v)); }

// A path that could not be turned into operators fails the whole buffer; otherwise the caller
// would hand out a block that paints nothing.
void appendPath(ContentText* out, const PathData& path) {
  MemBlock<char> ops(pathToOperators(path));
  if (!ops) {
    out->fail();
    return;
  }
  out->append(ops.get());
}

}  // namespace

bool ContentText::reserve(int64_t extra) {
  if (!ok_) return false;
  // The extra byte is the terminating NUL, and the limit keeps the length within the int32_t that
  // length() returns.
  if (extra < 0 || length_ + extra + 1 > INT32_MAX) {
    ok_ = false;
    return false;
  }
  if (length_ + extra + 1 <= capacity_) return true;
  // Rounds up to whole steps: 10 bytes into an empty buffer need 11 with the NUL, so 4096 are
  // requested.
  int64_t want = (length_ + extra + 1 + kStep - 1) / kStep * kStep;
  // At least half as much again as held: a long text appended in small
  // pieces is copied a logarithmic number of times, not once per step.
  const int64_t geometric = (capacity_ + capacity_ / 2 + kStep - 1) / kStep * kStep;
  // From 4096 held, growth by half gives 6144, rounded up to 8192; near the top the request is
  // capped at INT32_MAX, which the check above has shown to be enough.
  if (geometric > want) want = geometric < INT32_MAX ? geometric : INT32_MAX;
  if (!block_.resize(static_cast<size_t>(want))) {
    ok_ = false;
    return false;
  }
  capacity_ = want;
  return true;
}

void ContentText::append(const char* text, int64_t length) {
  if (text == nullptr || length < 0) {
    ok_ = false;
    return;
  }
  if (!reserve(length)) return;
  std::memcpy(block_.get() + length_, text, static_cast<size_t>(length));
  length_ += length;
  block_.get()[length_] = '\0';
}

// Null text becomes length -1, which the other overload turns into a failed buffer.
void ContentText::append(const char* text) { append(text, text != nullptr ? static_cast<int64_t>(std::strlen(text)) : -1); }

void ContentText::appendReal(float value) {
  char number[64];
  const int n = formatReal(number, value);
  append(number, n);
  append(" ", 1);
}

void ContentText::appendRgb(uint32_t color) {
  appendReal(componentOf(color, 16));
  appendReal(componentOf(color, 8));
  appendReal(componentOf(color, 0));
}

void ContentText::appendGState(const char* name) {
  append("/");
  append(name);
  append(" gs\r\n");
}

MemBlock<char> ContentText::take() {
  if (!ok_ || length_ == 0) return MemBlock<char>();
  // The block leaves with the caller, so the capacity must drop to zero too; otherwise a later
  // append would believe it still had room and write without a block.
  length_ = capacity_ = 0;
  return std::move(block_);
}

MemBlock<char> buildStrokeContent(const PathData& path, const Fixed26* width, const uint32_t* color,
                                  const char* gsName, int32_t cap, int32_t join) {
  // Tested before anything is written, so an empty path gives null and not a block holding just
  // the state operators.
  if (path.count <= 0 || path.nodes == nullptr) return MemBlock<char>();
  ContentText out;
  out.append("q\r\n");
  if (color != nullptr) {
    out.appendRgb(*color);
    out.append("RG\r\n");
  }
  out.appendReal(fixedToFloat(width != nullptr ? *width : FIXED26_ONE));
  out.append("w\r\n");
  // Only 0, 1 and 2 are line joins and caps; anything else would write a
  // character that is no operand at all.
  const char joinCap[] = {digitOf(join), ' ', 'j', '\r', '\n', digitOf(cap), ' ', 'J', '\r', '\n'};
  out.append(joinCap, sizeof joinCap);
  if (gsName != nullptr) out.appendGState(gsName);
  appendPath(&out, path);
  out.append("S\r\nQ\r\n");
  return out.take();
}

MemBlock<char> buildFillContent(const PathData& path, bool nonZero, const uint32_t* color, const char* gsName) {
  if (path.count <= 0 || path.nodes == nullptr) return MemBlock<char>();
  ContentText out;
  out.append("q\r\n");
  if (gsName != nullptr) out.appendGState(gsName);
  if (color != nullptr) {
    out.appendRgb(*color);
    out.append("rg\r\n");
  }
  appendPath(&out, path);
  out.append(nonZero ? "f\r\n" : "f*\r\n");
  out.append("Q\r\n");
  return out.take();
}

void appendIconFillColor(ContentText* out, uint32_t color) {
  char line[128];
  const int n = std::snprintf(line, sizeof line, "%f %f %f rg\r\n", static_cast<double>(componentOf(color, 16)),
                              static_cast<double>(componentOf(color, 8)), static_cast<double>(componentOf(color, 0)));
  // snprintf returns the length it needed, so a result of the buffer size or more means the line
  // was cut short.
  if (n <= 0 || n >= static_cast<int>(sizeof line)) {
    out->fail();
    return;
  }
  // The process locale may print a decimal comma, which PDF syntax does not accept in a number;
  // the line has no other commas.
  replaceChar(line, ',', '.');
  out->append(line, n);
}

}  // namespace vex
