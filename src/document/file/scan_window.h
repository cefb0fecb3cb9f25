// Small byte-level helpers over a parse window, shared by the cross-reference
// readers, the object loader and the repair scan.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/parse_buffer.h"

namespace vex {

// Tab, line feed, vertical tab, form feed, carriage return, space.
inline bool isPdfWhite(uint8_t c) { return c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x20; }
inline bool isPdfWhiteOrNul(uint8_t c) { return c == 0 || isPdfWhite(c); }
inline bool isDecimalDigit(uint8_t c) { return c >= '0' && c <= '9'; }

inline uint8_t windowByte(const ParseBuffer* w) { return w->buffer[w->position]; }

// Makes at least m bytes available from the position when the input has
// them; returns how many are available (up to the window's end).
inline int32_t windowEnsure(ParseBuffer* w, int32_t m) {
  if (w->position >= w->length) w->more();
  if (w->length - w->position < m) w->compact(m);
  return w->length - w->position;
}

// Skips bytes while pred holds, refilling; false when the data ends.
template <typename Pred>
inline bool windowSkipWhile(ParseBuffer* w, Pred pred) {
  for (;;) {
    while (w->position < w->length && pred(w->buffer[w->position])) w->position++;
    if (w->position < w->length) return true;
    if (!w->more()) return false;
  }
}

inline bool windowSkipWhiteAndNul(ParseBuffer* w) { return windowSkipWhile(w, isPdfWhiteOrNul); }

// True when the n bytes at the position equal text (n <= 64).
inline bool windowMatches(ParseBuffer* w, const char* text, int32_t n) {
  return windowEnsure(w, n) >= n && memcmp(w->buffer + w->position, text, static_cast<size_t>(n)) == 0;
}

// An optionally signed run of decimal digits, saturating at +-(2^62) so that
// a 20-digit number never wraps. Leaves the position after the digits.
inline int64_t windowReadDecimal(ParseBuffer* w) {
  windowEnsure(w, 32);
  bool neg = false;
  if (w->more() && (windowByte(w) == '+' || windowByte(w) == '-')) {
    neg = windowByte(w) == '-';
    w->position++;
  }
  constexpr int64_t kCap = int64_t(1) << 62;
  int64_t v = 0;
  while (w->more() && isDecimalDigit(windowByte(w))) {
    v = v < kCap / 10 ? v * 10 + (windowByte(w) - '0') : kCap;
    w->position++;
  }
  if (v > kCap) v = kCap;
  return neg ? -v : v;
}

// The length of the object header at p (digits, white space, digits,
// optional white space, "obj"), looking at most at the first 31 of the avail
// bytes; 0 when the bytes do not form one.
inline int32_t matchObjectHeader(const uint8_t* p, int32_t avail) {
  int32_t n = avail < 31 ? avail : 31;
  int32_t i = 0;
  while (i < n && isDecimalDigit(p[i])) i++;
  if (i == 0) return 0;
  int32_t w = i;
  while (i < n && isPdfWhite(p[i])) i++;
  if (i == w) return 0;
  int32_t d = i;
  while (i < n && isDecimalDigit(p[i])) i++;
  if (i == d) return 0;
  while (i < n && isPdfWhite(p[i])) i++;
  if (i + 3 <= n && p[i] == 'o' && p[i + 1] == 'b' && p[i + 2] == 'j') return i + 3;
  return 0;
}

// Moves to the next occurrence of the n bytes of text (n <= 64) from the
// position, refilling with the last n - 1 bytes kept so that a match cut
// between windows is found. False at the end of the data.
inline bool windowFind(ParseBuffer* w, const char* text, int32_t n) {
  for (;;) {
    if (windowEnsure(w, n) < n) return false;
    int32_t limit = w->length - n + 1;  // a match starting here still fits
    const uint8_t* p = w->buffer + w->position;
    const uint8_t* hit =
        static_cast<const uint8_t*>(memchr(p, static_cast<uint8_t>(text[0]), static_cast<size_t>(limit - w->position)));
    if (!hit) {
      w->position = limit;
      continue;
    }
    w->position = static_cast<int32_t>(hit - w->buffer);
    if (memcmp(hit, text, static_cast<size_t>(n)) == 0) return true;
    w->position++;
  }
}

}  // namespace vex
