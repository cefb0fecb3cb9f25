// Small helpers shared by the security tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vex {

namespace sectest {

std::string toHex(const uint8_t* bytes, size_t length);
inline std::string toHex(const std::vector<uint8_t>& v) { return toHex(v.data(), v.size()); }
// Hex digits to bytes ("" and "-" give no bytes); stops at the first non-hex pair.
std::vector<uint8_t> fromHex(const std::string& hex);

// Deterministic pseudo-random bytes (a different stream per seed).
std::vector<uint8_t> patternBytes(size_t length, uint32_t seed);

// Splits a line at tabs, keeping empty fields.
std::vector<std::string> splitTabs(const std::string& line);

}  // namespace sectest

}  // namespace vex
