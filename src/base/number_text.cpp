#include "base/number_text.h"

#include <charconv>
#include <cmath>
#include <cstddef>

namespace vex {

void replaceChar(char* text, char from, char to) {
  if (!text) return;
  for (; *text; ++text)
    if (*text == from) *text = to;
}

int uintToDecimal(char* dest, uint32_t value) {
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  for (int i = 0; i < n; ++i) dest[i] = digits[n - 1 - i];
  dest[n] = 0;
  return n;
}

int intToDecimal(char* dest, int32_t value) {
  if (value < 0) {
    dest[0] = '-';
    // Negate in unsigned arithmetic so the most negative value stays defined.
    return 1 + uintToDecimal(dest + 1, 0u - static_cast<uint32_t>(value));
  }
  return uintToDecimal(dest, static_cast<uint32_t>(value));
}

int formatReal(char* dest, float value) {
  // NaN and the infinities have no PDF form ("nan" and "inf" are no
  // numbers to any reader): they are written as 0.
  if (!std::isfinite(value)) value = 0.0f;
  // The two smallest bands compare the value widened to double, the others
  // compare the float itself (same result for the exact bounds 1 and 10).
  const double wide = value;
  int decimals;
  if (wide > -0.01 && wide < 0.01)
    decimals = 6;
  else if (wide > -0.1 && wide < 0.1)
    decimals = 5;
  else if (value > -1.0f && value < 1.0f)
    decimals = 4;
  else if (value > -10.0f && value < 10.0f)
    decimals = 3;
  else
    decimals = 2;
  // to_chars prints exactly what "%.Nf" prints in the C locale and never looks
  // at LC_NUMERIC, so a decimal-comma locale cannot leak into PDF syntax. The
  // longest float text here ("-340282346638528859811704183484516925440.00")
  // is far below the 64 bytes the caller provides.
  char* end = std::to_chars(dest, dest + 63, wide, std::chars_format::fixed, decimals).ptr;
  *end = 0;
  // PDF syntax needs '.' as the separator: make sure no ',' survives.
  replaceChar(dest, ',', '.');
  return static_cast<int>(end - dest);
}

int formatFixedReal(char* dest, int64_t fixed26) {
  constexpr int64_t kOne = int64_t(1) << 26;
  if ((fixed26 & (kOne - 1)) == 0) {
    char* end = std::to_chars(dest, dest + 63, fixed26 / kOne).ptr;
    *end = 0;
    return static_cast<int>(end - dest);
  }
  constexpr int64_t kFloatExact = int64_t(1) << (24 + 26);
  if (fixed26 > -kFloatExact && fixed26 < kFloatExact)
    return formatReal(dest, static_cast<float>(fixed26) * 1.490116119384765625e-8f);
  // Past 2^24 a float drops units: the value is printed from the double,
  // and a value that rounds to whole at two decimals is written whole.
  const double value = static_cast<double>(fixed26) / static_cast<double>(kOne);
  char* end = std::to_chars(dest, dest + 63, value, std::chars_format::fixed, 2).ptr;
  if (end - dest > 3 && end[-3] == '.' && end[-2] == '0' && end[-1] == '0') end -= 3;
  *end = 0;
  return static_cast<int>(end - dest);
}

uint32_t parseHex(const char* text) {
  uint32_t v = 0;
  if (!text) return 0;
  for (;; ++text) {
    const char c = *text;
    uint32_t d;
    if (c >= '0' && c <= '9')
      d = static_cast<uint32_t>(c - '0');
    else if (c >= 'A' && c <= 'F')
      d = static_cast<uint32_t>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f')
      d = static_cast<uint32_t>(c - 'a' + 10);
    else
      break;
    v = (v << 4) | d;
  }
  return v;
}

int32_t parseDecimal(const char* text) {
  if (!text) return 0;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  uint32_t v = 0;
  for (; *text >= '0' && *text <= '9'; ++text) v = v * 10u + static_cast<uint32_t>(*text - '0');
  if (negative) v = 0u - v;
  return static_cast<int32_t>(v);
}

static int foldUpper(char c) {
  const int s = static_cast<signed char>(c);
  return (s >= 'a' && s <= 'z') ? s - ('a' - 'A') : s;
}

int compareNoCase(const char* a, const char* b) {
  for (size_t i = 0;; ++i) {
    const int fa = foldUpper(a[i]);
    const int fb = foldUpper(b[i]);
    if (fa != fb || fa == 0) return fa - fb;
  }
}

}  // namespace vex
