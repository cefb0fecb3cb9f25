#include "base/utf.h"

#include <climits>
#include <cstddef>
#include <cstring>

#include "base/byte_string.h"
#include "base/mem.h"
#include "base/number_text.h"

namespace vex {

namespace {

bool isHighSurrogate(uint32_t u) { return (u & 0xFC00) == 0xD800; }

// UTF-8 bytes of the character starting at s (s[0] is not the terminator).
// A high surrogate takes the next unit as its partner, whatever it is, unless
// that unit is the terminator: then the result is 0 bytes. *units receives
// the number of source units the character takes.
int encodeUtf8(const uint16_t* s, uint8_t out[4], int* units) {
  const uint32_t u = s[0];
  *units = 1;
  if (u < 0x80) {
    out[0] = static_cast<uint8_t>(u);
    return 1;
  }
  if (u < 0x800) {
    out[0] = static_cast<uint8_t>(0xC0 | (u >> 6));
    out[1] = static_cast<uint8_t>(0x80 | (u & 0x3F));
    return 2;
  }
  if (isHighSurrogate(u)) {
    const uint32_t v = s[1];
    if (v == 0) return 0;
    const uint32_t cp = 0x10000 + ((u & 0x3FF) << 10) + (v & 0x3FF);
    *units = 2;
    out[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
    out[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    return 4;
  }
  out[0] = static_cast<uint8_t>(0xE0 | (u >> 12));
  out[1] = static_cast<uint8_t>(0x80 | ((u >> 6) & 0x3F));
  out[2] = static_cast<uint8_t>(0x80 | (u & 0x3F));
  return 3;
}

// Shared loop of the two escaping converters: `replacement` gives the escape
// text of a unit or null when the unit is encoded as plain UTF-8.
int32_t escapeUtf16(const uint16_t* src, char* dest, int32_t limit,
                    const char* (*replacement)(uint32_t unit)) {
  if (!dest) return 0;
  int32_t n = 0;
  if (src && limit > 0) {
    for (size_t i = 0; src[i] != 0 && n < limit;) {
      if (const char* r = replacement(src[i])) {
        const size_t len = strlen(r);
        memcpy(dest + n, r, len);
        n += static_cast<int32_t>(len);
        ++i;
        continue;
      }
      uint8_t seq[4];
      int units;
      const int len = encodeUtf8(src + i, seq, &units);
      if (len == 0) break;
      memcpy(dest + n, seq, static_cast<size_t>(len));
      n += len;
      i += static_cast<size_t>(units);
    }
  }
  dest[n] = 0;
  return n;
}

const char* xmlReplacement(uint32_t u) {
  switch (u) {
    case 0x0A: return "&#x000A;";
    case 0x0D: return "&#x000D;";
    case '"': return "&quot;";
    case '&': return "&amp;";
    case '\'': return "&apos;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return u < 0x20 ? " " : nullptr;
  }
}

const char* urlReplacement(uint32_t u) {
  switch (u) {
    case ' ': return "%20";
    case '#': return "%23";
    case '%': return "%25";
    case '&': return "%26";
    case '+': return "%2B";
    case '/': return "%2F";
    case '=': return "%3D";
    case '?': return "%3F";
    default: return nullptr;
  }
}

}  // namespace

int32_t utf16Length(const uint16_t* text) {
  if (!text) return 0;
  size_t n = 0;
  while (text[n]) ++n;
  return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

int utf16Compare(const uint16_t* a, const uint16_t* b) {
  if (!a) return b ? -1 : 0;
  if (!b) return 1;
  for (size_t i = 0;; ++i) {
    if (a[i] != b[i] || a[i] == 0) return static_cast<int>(a[i]) - static_cast<int>(b[i]);
  }
}

int32_t intToUtf16(uint16_t* dest, int32_t value) {
  char text[12];
  const int n = intToDecimal(text, value);
  for (int i = 0; i <= n; ++i) dest[i] = static_cast<uint8_t>(text[i]);
  return n;
}

int32_t utf16ToUtf8(const uint16_t* src, char* dest, int32_t limit) {
  if (!dest) return 0;
  int32_t n = 0;
  if (src && limit > 0) {
    for (size_t i = 0; src[i] != 0 && n < limit;) {
      uint8_t seq[4];
      int units;
      const int len = encodeUtf8(src + i, seq, &units);
      // A character that does not fit, or a high surrogate at the end of the
      // text, leaves one space in its place and ends the text.
      if (len == 0 || len > limit - n) {
        dest[n++] = ' ';
        break;
      }
      memcpy(dest + n, seq, static_cast<size_t>(len));
      n += len;
      i += static_cast<size_t>(units);
    }
  }
  dest[n] = 0;
  return n;
}

int32_t convertUtf16ToUtf8(const uint16_t* src, char* dest, int32_t limit) {
  return utf16ToUtf8(src, dest, limit);
}

int32_t utf8ToUtf16(const char* src, uint16_t* dest, int32_t limit) {
  if (!dest) return 0;
  int32_t n = 0;
  if (src && limit > 0) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(src);
    while (*p != 0 && n < limit) {
      const uint32_t lead = *p;
      if (lead < 0x80) {
        dest[n++] = static_cast<uint16_t>(lead);
        ++p;
        continue;
      }
      if (lead < 0xC0 || lead >= 0xF8) {  // stray continuation byte or invalid lead
        dest[n++] = ' ';
        ++p;
        continue;
      }
      int extra;
      uint32_t cp;
      if (lead < 0xE0) {
        extra = 1;
        cp = lead & 0x1F;
      } else if (lead < 0xF0) {
        extra = 2;
        cp = lead & 0x0F;
      } else {
        extra = 3;
        cp = lead & 0x07;
      }
      // Continuation bytes are taken as they come, but each is looked at only
      // after the one before it proved not to be the terminator.
      int k = 1;
      for (; k <= extra && p[k] != 0; ++k) cp = (cp << 6) | (p[k] & 0x3Fu);
      if (k <= extra) {  // cut short by the NUL
        dest[n++] = ' ';
        break;
      }
      p += extra + 1;
      if (extra < 3) {
        dest[n++] = static_cast<uint16_t>(cp);
      } else if (limit - n < 2) {
        dest[n++] = ' ';
        break;
      } else {
        const uint32_t off = cp - 0x10000;  // wraps for overlong forms; masked below
        dest[n++] = static_cast<uint16_t>(0xD800 | ((off >> 10) & 0x3FF));
        dest[n++] = static_cast<uint16_t>(0xDC00 | (cp & 0x3FF));
      }
    }
  }
  dest[n] = 0;
  return n;
}

int32_t convertUtf8ToUtf16(const char* src, uint16_t* dest, int32_t limit) {
  return utf8ToUtf16(src, dest, limit);
}

int32_t utf16ToUtf32(const uint16_t* src, uint32_t* dest, int32_t limit) {
  if (!dest) return 0;
  int32_t n = 0;
  if (src && limit > 0) {
    for (size_t i = 0; src[i] != 0 && n < limit;) {
      const uint32_t u = src[i];
      if (isHighSurrogate(u)) {
        const uint32_t v = src[i + 1];
        if (v == 0) break;
        dest[n++] = 0x10000 + ((u & 0x3FF) << 10) + (v & 0x3FF);
        i += 2;
      } else {
        dest[n++] = u;
        ++i;
      }
    }
  }
  dest[n] = 0;
  return n;
}

int32_t utf32ToUtf16(const uint32_t* src, uint16_t* dest, int32_t limit) {
  if (!dest) return 0;
  int32_t n = 0;
  if (src && limit > 0) {
    for (size_t i = 0; src[i] != 0 && n < limit; ++i) {
      const uint32_t cp = src[i];
      if (cp < 0x10000) {
        dest[n++] = static_cast<uint16_t>(cp);
      } else if (cp > 0x10FFFF) {  // no UTF-16 form
        dest[n++] = ' ';
      } else if (limit - n < 2) {
        dest[n++] = ' ';
        break;
      } else {
        dest[n++] = static_cast<uint16_t>(0xD800 | ((cp - 0x10000) >> 10));
        dest[n++] = static_cast<uint16_t>(0xDC00 | (cp & 0x3FF));
      }
    }
  }
  dest[n] = 0;
  return n;
}

int32_t xmlEscapeUtf16(const uint16_t* src, char* dest, int32_t limit) {
  return escapeUtf16(src, dest, limit, xmlReplacement);
}

int32_t urlEscapeUtf16(const uint16_t* src, char* dest, int32_t limit) {
  return escapeUtf16(src, dest, limit, urlReplacement);
}

void utf16ToPdfString(ByteString* dest, const uint16_t* src, bool textString) {
  dest->length = 0;
  dest->bytes = nullptr;
  size_t units = 0;
  if (src)
    while (src[units]) ++units;
  const size_t head = textString ? 2 : 0;
  // The length is a signed 32-bit count: refuse text that cannot be held.
  if (units > (static_cast<size_t>(INT32_MAX) - head) / 2) return;
  const size_t length = head + 2 * units;
  auto* bytes = static_cast<uint8_t*>(memAlloc(length + 1));
  if (!bytes) return;
  uint8_t* out = bytes;
  if (textString) {
    *out++ = 0xFE;
    *out++ = 0xFF;
  }
  for (size_t i = 0; i < units; ++i) {
    *out++ = static_cast<uint8_t>(src[i] >> 8);
    *out++ = static_cast<uint8_t>(src[i]);
  }
  *out = 0;
  dest->bytes = bytes;
  dest->length = static_cast<int32_t>(length);
}

}  // namespace vex
