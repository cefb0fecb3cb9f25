/*
 * Turns PDF strings, PDF names and field names into the UTF-8 that XML and submit output is built
 * from. Text first becomes 0-terminated UTF-16 units, is then cut, escaped or re-encoded, and ends
 * as bytes appended to a TextOut. A decoder that gets no memory leaves its array empty, without
 * even the 0, so callers test for that before they pass the data on. A TextOut remembers a failed
 * append and ignores later adds, so a writer can chain calls and look at the result of release
 * alone.
 */
#include "forms/field_text.h"

#include <cstdio>
#include <cstring>

#include "base/mem.h"
#include "base/pdf_text.h"
#include "base/utf.h"
#include "forms/form_field.h"

namespace vex {

void TextOut::add(const char* bytes, int32_t n) {
  // Once an append has failed, later pieces are dropped too, so a text with a hole in its middle
  // is not handed out.
  if (failed_ || n <= 0 || bytes == nullptr) return;
  if (!bytes_.appendRange(bytes, n)) failed_ = true;
}

void TextOut::add(const char* text) {
  if (text != nullptr) add(text, static_cast<int32_t>(std::strlen(text)));
}

void TextOut::addInt(int64_t v) {
  // The longest value, -9223372036854775808, takes 20 characters and the NUL, so 24 bytes hold any
  // int64_t.
  char digits[24];
  const int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(v));
  add(digits, n);
}

bool TextOut::equals(const char* text) const {
  const size_t n = std::strlen(text);
  // The n == 0 test accepts two empty texts without reading data().
  return static_cast<size_t>(size()) == n && (n == 0 || std::memcmp(data(), text, n) == 0);
}

char* TextOut::release(int32_t* outLength) {
  if (outLength != nullptr) *outLength = 0;
  // The size is taken before the NUL goes in, so the reported length leaves the NUL out.
  const int32_t n = size();
  if (failed_ || !bytes_.append('\0')) {
    // Failure also resets failed_, so the builder can be used again after a null result.
    bytes_.clear();
    failed_ = false;
    return nullptr;
  }
  if (outLength != nullptr) *outLength = n;
  return bytes_.release();
}

void decodePdfText(const ByteString* text, GrowArray<uint16_t>* out) {
  out->truncate(0);
  const int64_t room = (text != nullptr ? int64_t{text->length} : 0) + 2;
  if (room > INT32_MAX || !out->reserve(room)) return;
  const int32_t n = pdfTextToUtf16(text, out->data(), static_cast<int32_t>(room));
  // The units already lie in the reserved storage, but the array's size is still 0. Appending each
  // unit onto its own place raises the size and keeps the value.
  for (int32_t i = 0; i < n; ++i) (void)out->append(out->data()[i]);
  (void)out->append(0);
}

void decodeUtf8(const char* text, int32_t n, GrowArray<uint16_t>* out) {
  out->truncate(0);
  if (text == nullptr || n < 0) n = 0;
  // UTF-8 gives at most one unit per byte (four bytes make a pair), so n units and the ending 0
  // fit.
  const int64_t room = int64_t{n} + 2;
  if (room > INT32_MAX || !out->reserve(room)) return;
  const int32_t units = utf8ToUtf16(text, out->data(), static_cast<int32_t>(room) - 1);
  for (int32_t i = 0; i < units; ++i) (void)out->append(out->data()[i]);
  (void)out->append(0);
}

namespace {

constexpr int32_t kChunkUnits = 4096;

bool isHigh(uint16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(uint16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Escapes the text chunk by chunk (no pair split between chunks). For XML,
// units no XML text may hold (unpaired surrogates, FFFE, FFFF) become
// U+FFFD, so the output is always well-formed UTF-8.
void addEscaped(TextOut* out, const uint16_t* text, bool xml) {
  if (text == nullptr) return;
  uint16_t chunk[kChunkUnits + 1];
  char bytes[kChunkUnits * 6 + 16];
  const uint16_t* p = text;
  while (*p != 0) {
    int32_t n = 0;
    while (p[n] != 0 && n < kChunkUnits) {
      uint16_t u = p[n];
      if (isHigh(u)) {
        // A high surrogate in the last slot (n = 4095) waits even before its partner is looked at.
        // The next chunk starts with it at n = 0, so the outer loop still moves on.
        if (n + 1 >= kChunkUnits) break;  // the pair goes to the next chunk
        // Reading p[n + 1] stays within the text: p[n] is not 0, so at least the ending 0 follows.
        if (isLow(p[n + 1])) {
          chunk[n] = u;
          chunk[n + 1] = p[n + 1];
          n += 2;
          continue;
        }
        // An unpaired high surrogate is replaced in both modes; the branch below replaces its
        // units for XML alone.
        u = 0xFFFD;
      } else if (isLow(u) || u == 0xFFFE || u == 0xFFFF) {
        u = xml ? 0xFFFD : u;
      }
      chunk[n++] = u;
    }
    chunk[n] = 0;
    const int32_t limit = static_cast<int32_t>(sizeof bytes) - 8;
    const int32_t written = xml ? xmlEscapeUtf16(chunk, bytes, limit) : urlEscapeUtf16(chunk, bytes, limit);
    out->add(bytes, written);
    // Each source unit fills one slot of chunk, replaced or not, so n is also the number of units
    // consumed.
    p += n;
  }
}

// Letters of XML names: what may start a name and what may follow.
bool xmlNameStart(uint32_t c) {
  // Takes a whole code point, so pairs must be joined first. A lone surrogate falls in the gap
  // between 0xD7FF and 0xF900 and is refused.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool xmlNameChar(uint32_t c) {
  return xmlNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

void appendUtf8(TextOut* out, uint32_t c) {
  char b[4];
  int n = 0;
  if (c < 0x80) {
    b[n++] = static_cast<char>(c);
  } else if (c < 0x800) {
    b[n++] = static_cast<char>(0xC0 | (c >> 6));
    b[n++] = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // For example U+20AC gives E2 82 AC.
    b[n++] = static_cast<char>(0xE0 | (c >> 12));
    b[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    b[n++] = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    b[n++] = static_cast<char>(0xF0 | (c >> 18));
    b[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    b[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    b[n++] = static_cast<char>(0x80 | (c & 0x3F));
  }
  out->add(b, n);
}

// The partial name's units without spaces, with a trailing "[n]" cut at the
// last '[' from the second unit on (to nothing without one).
void keyUnits(const FormField* field, GrowArray<uint16_t>* out) {
  GrowArray<uint16_t> name;
  decodePdfText(&field->partialName, &name);
  out->truncate(0);
  for (int32_t i = 0; i < name.size() && name[i] != 0; ++i) {
    // Spaces go before the index is looked for, so "Line [ 2 ]" becomes "Line[2]" and then "Line".
    if (name[i] != ' ') (void)out->append(name[i]);
  }
  const int32_t n = out->size();
  if (n > 0 && (*out)[n - 1] == ']') {
    int32_t cut = 0;
    // The search runs backward and stops before unit 0: "a[1][2]" keeps "a[1]", while "[3]" finds
    // no '[' and becomes empty.
    for (int32_t i = n - 2; i >= 1; --i) {
      if ((*out)[i] == '[') {
        cut = i;
        break;
      }
    }
    out->truncate(cut);
  }
  (void)out->append(0);
}

}  // namespace

void addXmlEscaped(TextOut* out, const uint16_t* text) { addEscaped(out, text, true); }
void addUrlEscaped(TextOut* out, const uint16_t* text) { addEscaped(out, text, false); }

void addXmlEscapedPdfText(TextOut* out, const ByteString* text) {
  GrowArray<uint16_t> units;
  decodePdfText(text, &units);
  if (!units.empty()) addXmlEscaped(out, units.data());
}

void addUrlEscapedPdfText(TextOut* out, const ByteString* text) {
  GrowArray<uint16_t> units;
  decodePdfText(text, &units);
  if (!units.empty()) addUrlEscaped(out, units.data());
}

void addXmlEscapedName(TextOut* out, const char* name) {
  GrowArray<uint16_t> units;
  decodeUtf8(name, name != nullptr ? static_cast<int32_t>(std::strlen(name)) : 0, &units);
  if (!units.empty()) addXmlEscaped(out, units.data());
}

void addUrlEscapedName(TextOut* out, const char* name) {
  GrowArray<uint16_t> units;
  decodeUtf8(name, name != nullptr ? static_cast<int32_t>(std::strlen(name)) : 0, &units);
  if (!units.empty()) addUrlEscaped(out, units.data());
}

void fieldNameKey(const FormField* field, TextOut* out) {
  GrowArray<uint16_t> key;
  keyUnits(field, &key);
  // Plain UTF-8: lookups compare names as written in paths and field lists.
  const int32_t n = key.size() > 0 ? key.size() - 1 : 0;
  int32_t i = 0;
  while (i < n) {
    uint32_t c = key[i++];
    // UTF-8 encodes code points, so a pair is joined first: D83D DE00 gives 0x10000 + 0xF400 +
    // 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i < n && key[i] >= 0xDC00 && key[i] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (key[i++] - 0xDC00);
    appendUtf8(out, c);
  }
}

void fieldElementName(const FormField* field, TextOut* out) {
  GrowArray<uint16_t> key;
  keyUnits(field, &key);
  const int32_t n = key.size() > 0 ? key.size() - 1 : 0;
  // Leaves out untouched; xmlTree then writes the field's value and kids without a tag around
  // them.
  if (n == 0 || key[0] == '#') return;
  int32_t i = 0;
  bool first = true;
  while (i < n) {
    uint32_t c = key[i++];
    if (c >= 0xD800 && c <= 0xDBFF && i < n && key[i] >= 0xDC00 && key[i] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (key[i++] - 0xDC00);
    // A character that may follow but not start a name is kept behind the '_': "2nd" gives "_2nd".
    // One that fits nowhere is replaced as well, so "(a)" gives "__a_".
    if (first && !xmlNameStart(c)) {
      out->addChar('_');
      if (!xmlNameChar(c)) c = '_';
    } else if (!xmlNameChar(c)) {
      c = '_';
    }
    first = false;
    appendUtf8(out, c);
  }
}

void fieldSubmitName(const FormField* field, TextOut* out) {
  GrowArray<uint16_t> name;
  decodePdfText(&field->partialName, &name);
  TextOut escaped;
  if (!name.empty()) addUrlEscaped(&escaped, name.data());
  // Spaces come out as %20 and are kept; the removal of spaces applies to
  // what the escape left (none), then the [n] cut.
  int32_t n = escaped.size();
  const char* s = escaped.data();
  if (n > 0 && s[n - 1] == ']') {
    int32_t cut = 0;
    for (int32_t i = n - 2; i >= 1; --i) {
      if (s[i] == '[') {
        cut = i;
        break;
      }
    }
    n = cut;
  }
  // With n at 0 nothing is added, and submitPair leaves out a field whose name is empty.
  out->add(s, n);
}

}  // namespace vex
