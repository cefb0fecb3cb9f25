/*
 * Converts between four-byte UTF-8 characters and pairs of three-byte surrogate halves, in one
 * pass each way. Apart from NUL on the way out of the engine, bytes that fit neither pattern are
 * copied as they are, so malformed text passes through and does not fail. The allocating functions
 * reserve the worst case first, so the loops need no check of the space left.
 */
#include "script/script_text.h"

#include <cstdint>

namespace vex {

namespace {

// Three bytes of one UTF-16 unit (a surrogate half or any BMP unit above U+07FF).
char* putThreeBytes(char* out, uint32_t unit) {
  *out++ = static_cast<char>(0xE0 | (unit >> 12));
  *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
  *out++ = static_cast<char>(0x80 | (unit & 0x3F));
  return out;
}

bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// The surrogate half encoded at p (ED A0..BF xx), or 0.
uint32_t halfAt(const uint8_t* p, const uint8_t* end) {
  // The second byte must be A0 to BF; below that, ED starts an ordinary character under U+D800.
  if (end - p < 3 || p[0] != 0xED || (p[1] & 0xE0) != 0xA0 || !isContinuation(p[2])) return 0;
  // ED A0 BD gives D000 + (20 << 6) + 3D = D83D.
  return 0xD000u | (static_cast<uint32_t>(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
}

}  // namespace

bool utf8ToEngineText(const char* text, size_t length, MemBlock<char>& out, size_t* outLength) {
  // A four-byte character becomes six bytes: at most 3/2 of the input.
  if (length > (SIZE_MAX - 1) / 3 * 2) return false;
  if (!out.allocate(length + length / 2 + 1)) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  const uint8_t* end = p + length;
  char* o = out.get();
  while (p < end) {
    if (p[0] >= 0xF0 && p[0] <= 0xF4 && end - p >= 4 && isContinuation(p[1]) && isContinuation(p[2]) &&
        isContinuation(p[3])) {
      const uint32_t cp = (static_cast<uint32_t>(p[0] & 0x07) << 18) | (static_cast<uint32_t>(p[1] & 0x3F) << 12) |
                          (static_cast<uint32_t>(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
      // Turns away overlong forms such as F0 80 80 80 and values past U+10FFFF such as F4 90 80
      // 80; their bytes are then copied singly.
      if (cp >= 0x10000 && cp <= 0x10FFFF) {
        // U+1F600 less 10000 is F600: its top ten bits give D83D and its low ten DE00.
        o = putThreeBytes(o, 0xD800 + ((cp - 0x10000) >> 10));
        o = putThreeBytes(o, 0xDC00 + ((cp - 0x10000) & 0x3FF));
        p += 4;
        continue;
      }
    }
    *o++ = static_cast<char>(*p++);
  }
  *o = 0;
  *outLength = static_cast<size_t>(o - out.get());
  return true;
}

bool engineTextToUtf8(const char* text, size_t length, MemBlock<char>& out) {
  // Joining pairs only shrinks; a NUL grows to two bytes.
  if (length > (SIZE_MAX - 1) / 2) return false;
  if (!out.allocate(length * 2 + 1)) return false;
  engineTextToUtf8Into(text, length, out.get());
  return true;
}

size_t engineTextToUtf8Into(const char* text, size_t length, char* out) {
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  const uint8_t* end = p + length;
  char* o = out;
  while (p < end) {
    const uint32_t high = halfAt(p, end);
    // A lone half is copied byte by byte. Its two trailing bytes can't be ED, so the next match
    // can only start at the following character.
    if (high >= 0xD800 && high <= 0xDBFF) {
      // A high half was found, so three bytes were there and p + 3 is at most end.
      const uint32_t low = halfAt(p + 3, end);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        const uint32_t cp = 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
        *o++ = static_cast<char>(0xF0 | (cp >> 18));
        *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        p += 6;
        continue;
      }
    }
    if (*p == 0) {
      *o++ = static_cast<char>(0xC0);
      *o++ = static_cast<char>(0x80);
      p++;
      continue;
    }
    *o++ = static_cast<char>(*p++);
  }
  *o = 0;
  return static_cast<size_t>(o - out);
}

}  // namespace vex
