/*
 * Turns bytes into lower-case hex and back, makes repeatable test bytes and splits tab-separated
 * lines, all without shared state.
 */
#include "security_test_util.h"

namespace vex {

namespace sectest {

std::string toHex(const uint8_t* bytes, size_t length) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  s.reserve(length * 2);
  for (size_t i = 0; i < length; i++) {
    s.push_back(kDigits[bytes[i] >> 4]);
    s.push_back(kDigits[bytes[i] & 15]);
  }
  return s;
}

static int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::vector<uint8_t> fromHex(const std::string& hex) {
  std::vector<uint8_t> out;
  // Reads whole pairs only, so a single digit at the end is dropped: "abc" gives the one byte AB.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    int hi = hexValue(hex[i]), lo = hexValue(hex[i + 1]);
    if (hi < 0 || lo < 0) break;
    out.push_back(uint8_t(hi << 4 | lo));
  }
  return out;
}

std::vector<uint8_t> patternBytes(size_t length, uint32_t seed) {
  std::vector<uint8_t> out(length);
  // The added constant keeps seed 0 from starting at zero, a state the shifts below could never
  // leave.
  uint32_t x = seed * 2654435761u + 0x9E3779B9u;
  for (size_t i = 0; i < length; i++) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    out[i] = uint8_t(x >> 24);
  }
  return out;
}

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    // A tab at the end yields a last empty field, and an empty line yields one empty field.
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

}  // namespace sectest

}  // namespace vex
