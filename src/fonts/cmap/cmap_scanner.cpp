/*
 * Walks CMap text byte by byte through a ParseBuffer. The buffer's position is the only scan
 * state, so each call starts where the one before it stopped. find() and startsWith() compare
 * keywords against bytes ahead of the position, while the value and name readers step over their
 * text with current() and skip(). Those readers report no error when the text ends: they return
 * what they have read so far.
 */
#include "fonts/cmap/cmap_scanner.h"

#include <cstring>

namespace vex {

namespace {

bool isDigit(int c) { return c >= '0' && c <= '9'; }

int hexDigit(int c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool isCMapWhite(int c) { return (c >= 9 && c <= 13) || c == 32; }

// Near the end of the text the result can be smaller than need, so callers bound their access to
// the buffer by it.
int32_t CMapScanner::ahead(int32_t need) {
  in_->compact(need);
  if (in_->position >= in_->length && !in_->more()) return 0;
  return in_->length - in_->position;
}

int CMapScanner::current() {
  if (!in_->more()) return -1;
  return in_->buffer[in_->position];
}

bool CMapScanner::skip(int n) { return in_->advance(n); }

bool CMapScanner::startsWith(const char* keyword, int offset) {
  const int32_t n = static_cast<int32_t>(std::strlen(keyword));
  if (ahead(offset + n) < offset + n) return false;
  return std::memcmp(in_->buffer + in_->position + offset, keyword, static_cast<size_t>(n)) == 0;
}

int CMapScanner::find(const char* const* keywords, int count, int window) {
  // For "/CMapName" and "usecmap" with window 22, shortest becomes 7, and the scan gives up once
  // fewer than 29 bytes are left. Where only the shorter keyword still fits, startsWith() rejects
  // the longer one.
  int32_t shortest = 64;
  for (int k = 0; k < count; ++k) {
    const int32_t n = static_cast<int32_t>(std::strlen(keywords[k]));
    if (n < shortest) shortest = n;
  }
  for (;;) {
    // Past this point no keyword fits in what is left of the text.
    if (ahead(window + shortest) < window + shortest) return -1;
    for (int k = 0; k < count; ++k) {
      if (startsWith(keywords[k], window)) return k;
    }
    if (!skip(1)) return -1;
  }
}

bool CMapScanner::nextEntry(const char* endKeyword) {
  for (;;) {
    skipWhite(true);
    const int c = current();
    if (c == '<') return true;
    // The readers of the entries stop on the bracket that closes their last
    // value.
    if (c == '>' || c == ']') {
      if (!skip(1)) return false;
      continue;
    }
    if (c != '%') break;
    // A comment runs to the end of its line.
    for (int k = current(); k >= 0 && k != '\r' && k != '\n'; k = current()) {
      if (!skip(1)) return false;
    }
  }
  if (startsWith(endKeyword, 0)) (void)skip(static_cast<int>(std::strlen(endKeyword)));
  return false;
}

void CMapScanner::nameInWindow(int window, char* out, int size) {
  out[0] = 0;
  const int32_t have = ahead(window);
  // b points into the shared buffer, so it is used only in the loop below, which makes no call
  // that could move the data.
  const uint8_t* b = in_->buffer + in_->position;
  int start = 0;
  for (int i = 0; i < have && i < window; ++i) {
    if (b[i] == '/') start = i + 1;
  }
  // Stops on the '/' itself, since copyName() steps over it.
  if (start > 0 && !skip(start - 1)) return;
  if (start == 0) {
    // No '/': the name starts at the window's first byte.
    int len = 0;
    for (int c = current(); c >= 0 && !isCMapWhite(c); c = current()) {
      if (len < size - 1) out[len++] = static_cast<char>(c);
      if (!skip(1)) break;
    }
    out[len] = 0;
    return;
  }
  copyName(out, size);
}

bool CMapScanner::seek(uint8_t c) {
  for (int k = current(); k >= 0; k = current()) {
    if (k == c) return true;
    if (!skip(1)) return false;
  }
  return false;
}

void CMapScanner::copyName(char* out, int size) {
  int len = 0;
  if (current() == '/') (void)skip(1);
  for (int c = current(); c >= 0 && !isCMapWhite(c); c = current()) {
    // Characters that do not fit are still consumed, so the scan ends after the whole name.
    if (len < size - 1) out[len++] = static_cast<char>(c);
    if (!skip(1)) break;
  }
  out[len] = 0;
}

uint32_t CMapScanner::hexValue(int* digits) {
  uint32_t v = 0;
  int n = 0;
  if (current() == '<') (void)skip(1);
  for (int c = current(); c >= 0; c = current()) {
    int d;
    if (isDigit(c)) d = c - '0';
    else if (c >= 'a' && c <= 'z') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'Z') d = c - 'A' + 10;
    else break;
    // "<1G>" gives (1 << 4) + 16 = 32. Past eight digits the first ones shift out of v, but n
    // keeps counting, so the caller can recognise an overlong code.
    v = (v << 4) + static_cast<uint32_t>(d);
    ++n;
    if (!skip(1)) break;
  }
  if (digits) *digits = n;
  return v;
}

uint32_t CMapScanner::codeSpaceBound(int32_t* bytes) {
  uint32_t v = 0;
  int32_t chars = 0;
  bool hex = true;
  if (current() == '<') (void)skip(1);
  for (int c = current(); c >= 0 && c != '>'; c = current()) {
    const int d = hexDigit(c);
    // Once hex is false it stays so, and later digits add to the length only: "<81 40>" gives the
    // value 0x81 and five characters, hence 3 bytes.
    if (hex && d >= 0) v = (v << 4) | static_cast<uint32_t>(d);
    else hex = false;
    if (chars < INT32_MAX) ++chars;
    if (!skip(1)) break;
  }
  if (current() == '>') (void)skip(1);
  *bytes = (chars + 1) / 2;
  return v;
}

int32_t CMapScanner::decimalValue() {
  bool negative = false;
  int c = current();
  if (c == '+' || c == '-') {
    negative = c == '-';
    if (!skip(1)) return 0;
  }
  // Unsigned, so that a long number wraps instead of overflowing a signed type.
  uint32_t v = 0;
  for (c = current(); isDigit(c); c = current()) {
    v = v * 10 + static_cast<uint32_t>(c - '0');
    if (!skip(1)) break;
  }
  return static_cast<int32_t>(negative ? 0u - v : v);
}

void CMapScanner::skipWhite(bool zeros) {
  for (int c = current(); c >= 0 && (isCMapWhite(c) || (zeros && c == 0)); c = current()) {
    if (!skip(1)) break;
  }
}

uint32_t CMapScanner::nextNumber() {
  for (int c = current(); c >= 0 && !isDigit(c); c = current()) {
    if (!skip(1)) return 0;
  }
  uint32_t v = 0;
  for (int c = current(); isDigit(c); c = current()) {
    v = v * 10 + static_cast<uint32_t>(c - '0');
    if (!skip(1)) break;
  }
  return v;
}

}  // namespace vex
