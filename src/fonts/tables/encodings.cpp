/*
 * Defines the encoding tables and selects one of three by exact, case-sensitive name; code that
 * needs the others refers to them directly.
 */
#include "fonts/tables/encodings.h"

#include <cstring>

namespace vex {

#include "fonts/tables/encoding_tables.inc"

const char* const* encodingTableByName(const char* name) {
  if (name == nullptr) return nullptr;
  if (std::strcmp(name, "MacRomanEncoding") == 0) return macRomanEncodingTable;
  if (std::strcmp(name, "WinAnsiEncoding") == 0) return winAnsiEncodingTable;
  if (std::strcmp(name, "MacExpertEncoding") == 0) return macExpertEncodingTable;
  return nullptr;
}

}  // namespace vex
