/*
 * Finds and replaces colours and fonts in CSS fragments and default appearance strings by scanning
 * bytes, without building a parse tree. Parsing and rewriting a CSS colour both start from
 * findColorValue, so they work on the same declaration. The appearance rewrites pass their input
 * to out in pieces, with an index (pos or group) at the first byte not yet copied or dropped.
 * Nothing is kept between calls, and the rewriters append to out without clearing it.
 */
#include "annots/annot_freetext_css.h"

#include <cstdio>
#include <cstring>

namespace vex {

namespace {

constexpr char kColorKey[] = "color:";
constexpr int64_t kColorKeyLength = 6;

// The offset just after the first "color:", or -1.
int64_t findColorValue(const char* text, int64_t length) {
  if (text == nullptr) return -1;
  // The bound keeps memcmp inside text, so a length below 6 gives -1 without a compare.
  for (int64_t i = 0; i + kColorKeyLength <= length; ++i)
    if (std::memcmp(text + i, kColorKey, kColorKeyLength) == 0) return i + kColorKeyLength;
  return -1;
}

// A declaration can sit in a quoted attribute or a braced rule, so quotes, tag brackets and '}'
// end a value just as ';' does.
bool endsValue(char c) { return c == ';' || c == '"' || c == '\'' || c == '<' || c == '>' || c == '}'; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0'; }

// "%f" of a value with '.' as the separator whatever the locale.
void appendFloat(ContentText* out, float value, const char* after) {
  // The largest float prints as 39 digits, a point and six decimals, which fits with a sign and
  // the NUL.
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  for (char* p = text; *p != '\0'; ++p)
    if (*p == ',') *p = '.';
  out->append(text);
  out->append(after);
}

void appendColorOperator(ContentText* out, uint32_t color) {
  // 0x336699 gives "0.200000 0.400000 0.600000 rg"; the alpha byte is not used.
  appendFloat(out, static_cast<float>((color >> 16) & 0xFF) / 255.0f, " ");
  appendFloat(out, static_cast<float>((color >> 8) & 0xFF) / 255.0f, " ");
  appendFloat(out, static_cast<float>(color & 0xFF) / 255.0f, " rg");
}

}  // namespace

void parseCssColor(const char* text, int64_t length, uint32_t* color) {
  if (text == nullptr) {
    *color = 0xFF000000u;
    return;
  }
  int64_t i = findColorValue(text, length);
  if (i < 0) return;
  // Characters before '#' or '(' are passed over, so the "rgb" of a function is not checked. A
  // colour name runs to the end of the value and leaves *color alone.
  for (; i < length && !endsValue(text[i]); ++i) {
    if (text[i] == '#') {
      uint32_t value = 0;
      int64_t digits = 0;
      // Up to six digits leave the alpha byte 0, unlike the '(' form, which keeps it.
      for (int64_t k = i + 1; k < length && hexDigit(text[k]) >= 0; ++k, ++digits)
        value = (value << 4) | static_cast<uint32_t>(hexDigit(text[k]));
      if (digits == 3) {
        // #RGB stands for #RRGGBB.
        const uint32_t r = (value >> 8) & 0xF, g = (value >> 4) & 0xF, b = value & 0xF;
        value = (r * 0x11u) << 16 | (g * 0x11u) << 8 | b * 0x11u;
      }
      *color = value;
      return;
    }
    if (text[i] == '(') {
      uint32_t word = *color & 0xFF000000u;
      int64_t k = i + 1;
      // Red goes to bits 16 to 23, then green and blue below it. The search for a number stops at
      // an end character, so "(10,20;" leaves blue 0.
      for (int shift = 16; shift >= 0; shift -= 8) {
        while (k < length && !isDigit(text[k]) && !endsValue(text[k])) ++k;
        uint32_t n = 0;
        // n stops growing once it reaches 255, so a long run of digits cannot overflow: "300" goes
        // 3, 30, 300 and is clamped on the next line.
        for (; k < length && isDigit(text[k]); ++k) n = n < 255 ? n * 10 + static_cast<uint32_t>(text[k] - '0') : n;
        word |= (n > 255 ? 255u : n) << shift;
      }
      *color = word;
      return;
    }
  }
}

// Appends the text before the value, the new colour and the text after it. In "color: red ;x" the
// value is bytes 7 to 9, so the spaces around it stay and 0xFF8800 gives "color: #FF8800 ;x".
bool rewriteCssColor(const char* text, int64_t length, uint32_t color, ContentText* out) {
  const int64_t valueStart = findColorValue(text, length);
  if (valueStart < 0) return false;
  int64_t start = valueStart;
  while (start < length && isSpace(text[start]) && text[start] != '\0') ++start;
  int64_t end = start;
  while (end < length && !endsValue(text[end])) ++end;
  // A parenthesised value runs to its ')', whatever it holds.
  const void* open = std::memchr(text + start, '(', static_cast<size_t>(end - start));
  if (open != nullptr) {
    // The search for ')' goes past end, since an end character may stand inside the parentheses.
    // Without a ')' the earlier end holds.
    const int64_t from = static_cast<const char*>(open) - text;
    const void* close = std::memchr(text + from, ')', static_cast<size_t>(length - from));
    if (close != nullptr) end = static_cast<const char*>(close) - text + 1;
  }
  while (end > start && isSpace(text[end - 1])) --end;
  // Seven characters and the NUL fill the buffer exactly; the mask keeps the number to six digits.
  char value[8];
  std::snprintf(value, sizeof value, "#%06X", static_cast<unsigned>(color & 0x00FFFFFFu));
  out->append(text, start);
  out->append(value);
  out->append(text + end, length - end);
  return true;
}

// With size 9, "0 g /Helv 12 Tf" goes out as "0 g " and then "/VXF001 9.000000 Tf"; the old name
// and size are skipped.
void rewriteDaFont(const char* da, int64_t length, float size, ContentText* out) {
  if (da == nullptr) return;
  int64_t pos = 0;
  while (pos < length) {
    int64_t tf = -1;
    for (int64_t i = pos; i + 3 <= length; ++i)
      if (da[i] == ' ' && da[i + 1] == 'T' && da[i + 2] == 'f') {
        tf = i;
        break;
      }
    if (tf < 0) break;
    int64_t slash = -1;
    for (int64_t i = tf; i > pos; --i)
      if (da[i - 1] == '/') {
        slash = i - 1;
        break;
      }
    if (slash < 0) {
      // The copy ends after the 'T'; the 'f' stays at pos and goes out with the next piece.
      out->append(da + pos, tf + 2 - pos);
      pos = tf + 2;
      continue;
    }
    out->append(da + pos, slash - pos);
    char selection[64];
    std::snprintf(selection, sizeof selection, "/%s %f Tf", FREETEXT_FONT_NAME, static_cast<double>(size));
    for (char* p = selection; *p != '\0'; ++p)
      if (*p == ',') *p = '.';
    out->append(selection);
    int64_t next = slash;
    while (next + 2 <= length && !(da[next] == 'T' && da[next + 1] == 'f')) ++next;
    pos = next + 2;
  }
  if (pos < length) out->append(da + pos, length - pos);
}

// Tokens since the last operator count as operands of the next one, so both are copied or dropped
// together. Red turns "0 g /Helv 12 Tf" into "1.000000 0.000000 0.000000 rg /Helv 12 Tf".
void replaceDaFillColor(const char* da, int64_t length, uint32_t color, ContentText* out) {
  bool placed = false;
  int64_t group = 0;  // where the operands of the next operator start
  int64_t i = 0;
  while (da != nullptr && i < length) {
    while (i < length && isSpace(da[i])) ++i;
    if (i >= length) break;
    const int64_t token = i;
    const char c = da[i];
    if (c == '(') {
      // A string is skipped whole, so a "g" inside it cannot pass for an operator. A backslash
      // hides the byte after it from the depth count.
      int depth = 0;
      for (; i < length; ++i) {
        if (da[i] == '\\') {
          ++i;
        } else if (da[i] == '(') {
          ++depth;
        } else if (da[i] == ')' && --depth == 0) {
          ++i;
          break;
        }
      }
      continue;
    }
    if (c == '[' || c == '<') {
      const char close = c == '[' ? ']' : '>';
      while (i < length && da[i] != close) ++i;
      if (i < length) ++i;
      continue;
    }
    // Taking the first byte unconditionally makes i advance even on a stray delimiter.
    ++i;
    while (i < length && !isSpace(da[i]) && da[i] != '/' && da[i] != '(' && da[i] != '[' && da[i] != '<') ++i;
    const bool letters = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'' || c == '"';
    if (!letters) continue;  // an operand
    const int64_t n = i - token;
    const bool fill = (n == 1 && (da[token] == 'g' || da[token] == 'k')) ||
                      (n == 2 && da[token] == 'r' && da[token + 1] == 'g');
    if (!fill) {
      out->append(da + group, i - group);
    } else if (!placed) {
      // The colour goes where the first one stood, after the same spacing.
      int64_t lead = group;
      while (lead < token && isSpace(da[lead])) ++lead;
      out->append(da + group, lead - group);
      appendColorOperator(out, color);
      placed = true;
    }
    // This also moves past a dropped operator, which is what leaves its operands out of the
    // result.
    group = i;
  }
  if (!placed) {
    // Trailing operands without an operator stay before the colour.
    int64_t end = length;
    while (da != nullptr && end > group && isSpace(da[end - 1])) --end;
    if (end > group) out->append(da + group, end - group);
    // The space keeps the first number from joining the text before it.
    if (out->length() > 0) out->append(" ");
    appendColorOperator(out, color);
    return;
  }
  if (group < length && da != nullptr) out->append(da + group, length - group);
}

}  // namespace vex
