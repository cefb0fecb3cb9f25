#include "annots/xfdf_text.h"

#include <climits>
#include <cstdio>

#include "annots/appearance_content.h"
#include "base/byte_string.h"
#include "base/mem_block.h"
#include "base/pdf_text.h"
#include "base/utf.h"

namespace vex {

namespace {

// Units escaped at a time: the escaped piece (at most 8 bytes a unit) stays
// small whatever the length of the text.
constexpr int32_t kChunkUnits = 4096;
constexpr uint16_t kReplacement = 0xFFFD;

bool isHigh(uint16_t u) { return (u & 0xFC00) == 0xD800; }
bool isLow(uint16_t u) { return (u & 0xFC00) == 0xDC00; }

// Trailing zero units (a string's terminator kept in the file) are dropped
// and the others become spaces, as control characters do; unpaired
// surrogates and the two non-characters XML refuses become U+FFFD, so that
// every unit left encodes as valid UTF-8 of an XML character. Returns the
// units kept.
int32_t makeXmlSafe(uint16_t* text, int32_t n) {
  while (n > 0 && text[n - 1] == 0) --n;
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t u = text[i];
    if (u == 0) {
      text[i] = ' ';
    } else if (isHigh(u) && i + 1 < n && isLow(text[i + 1])) {
      ++i;
    } else if (isHigh(u) || isLow(u) || u == 0xFFFE || u == 0xFFFF) {
      text[i] = kReplacement;
    }
  }
  return n;
}

}  // namespace

void appendXfdfNumber(ContentText* out, Fixed26 value) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%.4f", static_cast<double>(fixedToFloat(value)));
  if (n <= 0 || n >= static_cast<int>(sizeof text)) {
    out->fail();
    return;
  }
  for (int i = 0; i < n; ++i)
    if (text[i] == ',') text[i] = '.';
  out->append(text, n);
}

void appendXfdfPair(ContentText* out, Fixed26 x, Fixed26 y) {
  appendXfdfNumber(out, x);
  out->append(",", 1);
  appendXfdfNumber(out, y);
}

void appendXfdfColor(ContentText* out, uint32_t color) {
  char text[16];
  const int n = std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(color & 0xFFFFFFu));
  out->append(text, n);
}

bool hasXfdfText(const ByteString* text) {
  if (text == nullptr || text->bytes == nullptr) return false;
  for (int32_t i = 0; i < text->length; ++i)
    if (text->bytes[i] != 0) return true;
  return false;
}

void appendXfdfText(ContentText* out, const ByteString* text) {
  if (text == nullptr || text->bytes == nullptr || text->length <= 0) return;
  if (text->length >= INT32_MAX) {
    out->fail();
    return;
  }
  // Every byte gives at most one unit.
  const int32_t capacity = text->length + 1;
  MemBlock<uint16_t> wide;
  MemBlock<char> piece;
  uint16_t chunk[kChunkUnits + 1];
  if (!wide.allocate(static_cast<size_t>(capacity)) || !piece.allocate(static_cast<size_t>(kChunkUnits) * 8 + 8)) {
    out->fail();
    return;
  }
  const int32_t n = makeXmlSafe(wide.get(), pdfTextToUtf16(text, wide.get(), capacity));
  for (int32_t at = 0; at < n;) {
    int32_t take = n - at < kChunkUnits ? n - at : kChunkUnits;
    // A pair stays in one piece.
    if (take > 1 && at + take < n && isHigh(wide.get()[at + take - 1])) --take;
    for (int32_t i = 0; i < take; ++i) chunk[i] = wide.get()[at + i];
    chunk[take] = 0;
    // A limit of 8 bytes a unit is never reached: the whole chunk is written.
    const int32_t bytes = xmlEscapeUtf16(chunk, piece.get(), kChunkUnits * 8);
    out->append(piece.get(), bytes);
    at += take;
  }
}

}  // namespace vex
