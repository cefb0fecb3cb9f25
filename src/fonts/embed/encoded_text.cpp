// Splitting text into lines and direction runs, the first step of encoding
// text for an embedded font and of measuring it.
#include "fonts/embed/encoded_text.h"

#include <new>

namespace vex {

namespace {

bool isLineBreak(uint32_t c) { return c == 10 || c == 13; }
bool isAsciiDigit(uint32_t c) { return c >= '0' && c <= '9'; }

// UTF-16 to code points, at most `length` units and up to a NUL: a high
// surrogate followed by a low one is one code point; a surrogate without
// its partner stays as it is. dest holds length + 1 values.
int32_t unitsToCodePoints(const uint16_t* src, int32_t length, uint32_t* dest) {
  int32_t n = 0;
  for (int32_t i = 0; i < length && src[i] != 0;) {
    const uint32_t u = src[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < length && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) {
      dest[n++] = 0x10000 + ((u & 0x3FF) << 10) + (src[i + 1] & 0x3FFu);
      i += 2;
    } else {
      dest[n++] = u;
      ++i;
    }
  }
  dest[n] = 0;
  return n;
}

// Runs of one direction: a right-to-left run starts at a right-to-left
// letter and goes on over such letters, spaces and digits; any other run
// goes up to the next right-to-left letter.
bool splitDirectionRuns(EncodedLine* line) {
  const uint32_t* c = line->chars;
  const int32_t n = line->charCount;
  for (int32_t i = 0; i < n;) {
    GlyphRun run;
    run.chars = c + i;
    int32_t j = i + 1;
    if (isRtlLetter(c[i])) {
      run.rightToLeft = 1;
      while (j < n && (isRtlLetter(c[j]) || c[j] == ' ' || isAsciiDigit(c[j]))) ++j;
    } else {
      while (j < n && !isRtlLetter(c[j])) ++j;
    }
    run.charCount = j - i;
    if (!line->runs.append(std::move(run))) return false;
    i = j;
  }
  line->runCount = line->runs.size();
  return true;
}

bool addLine(EncodedText* text, const uint32_t* chars, int32_t count) {
  EncodedLine line;
  line.chars = chars;
  line.charCount = count;
  if (!splitDirectionRuns(&line) || !text->lines.append(std::move(line))) return false;
  text->lineCount = text->lines.size();
  return true;
}

}  // namespace

void freeEncodedText(EncodedText* text) { delete text; }

bool isRtlLetter(uint32_t c) {
  return (c >= 0x580 && c <= 0x79F) || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

EncodedText* splitTextLines(const uint16_t* text, int32_t length, bool singleLine) {
  if (text == nullptr || length <= 0) return nullptr;
  EncodedText* out = new (std::nothrow) EncodedText();
  if (out == nullptr) return nullptr;
  if (!out->codePoints.allocate(static_cast<size_t>(length) + 1)) {
    delete out;
    return nullptr;
  }
  uint32_t* cps = out->codePoints.get();
  out->count = unitsToCodePoints(text, length, cps);
  const int32_t n = out->count;
  bool ok = true;
  if (singleLine || n == 0) {
    for (int32_t i = 0; i < n; ++i) {
      if (isLineBreak(cps[i])) cps[i] = ' ';
    }
    ok = addLine(out, cps, n);
  } else {
    // Every run of CR and LF, in any mix, is one break; a break at the end
    // leaves an empty last line.
    int32_t start = 0;
    for (int32_t i = 0; ok && i <= n; ++i) {
      if (i < n && !isLineBreak(cps[i])) continue;
      ok = addLine(out, cps + start, i - start);
      while (i < n && isLineBreak(cps[i])) ++i;
      start = i;
      if (i == n && i > 0 && isLineBreak(cps[i - 1])) {
        ok = ok && addLine(out, cps + n, 0);
        break;
      }
    }
  }
  if (!ok) {
    delete out;
    return nullptr;
  }
  return out;
}

}  // namespace vex
