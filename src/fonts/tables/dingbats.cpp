/*
 * Translates between glyph names and built-in codes by way of their Unicode value, using one table
 * sorted by name and one indexed by code.
 */
#include "fonts/tables/dingbats.h"

#include "fonts/tables/dingbats_list.inc"
#include "fonts/tables/glyph_names.h"

namespace vex {

namespace {

// Sorted by the byte order of the names.
const GlyphListEntry kByName[] = {DINGBATS_BY_NAME};
const uint16_t kByCode[256] = {DINGBATS_BY_CODE};

constexpr int32_t kByNameCount = static_cast<int32_t>(sizeof(kByName) / sizeof(kByName[0]));

}  // namespace

uint32_t dingbatsUnicodeOfName(const char* name) { return findInGlyphList(kByName, kByNameCount, name); }

uint32_t dingbatsUnicodeOfCode(int32_t code) { return code >= 0 && code < 256 ? kByCode[code] : 0; }

int32_t dingbatsCodeOfName(const char* name) {
  const uint32_t u = dingbatsUnicodeOfName(name);
  // Stops here because 0 also marks the empty codes in kByCode, so an unknown name would match the
  // first of them.
  if (u == 0) return -1;
  for (int32_t code = 0; code < 256; ++code) {
    if (kByCode[code] == u) return code;
  }
  return -1;
}

const char* dingbatsNameOfCode(int32_t code) {
  const uint32_t u = dingbatsUnicodeOfCode(code);
  if (u == 0) return nullptr;
  if (u == 0x20) return "space";
  // A linear search, as the list is sorted by name and not by value.
  for (const GlyphListEntry& e : kByName) {
    if (e.unicode == u) return e.name;
  }
  return nullptr;
}

}  // namespace vex
