#include "fonts/tables/glyph_names.h"

#include <cstring>

namespace vex {

namespace {

const GlyphListEntry kGlyphList[] = {
#include "fonts/tables/glyph_list.inc"
};

constexpr int32_t kGlyphListCount = static_cast<int32_t>(sizeof(kGlyphList) / sizeof(kGlyphList[0]));

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

const GlyphListEntry* glyphList() { return kGlyphList; }
int32_t glyphListCount() { return kGlyphListCount; }

uint32_t glyphNameToUnicode(const char* name) {
  if (name == nullptr) return 0;
  if (name[0] == 'u' && name[1] == 'n' && name[2] == 'i' && hexDigit(name[3]) >= 0) {
    // Every leading hex digit counts (wrapping in 32 bits), as a name such
    // as uni00410042 is read whole.
    uint32_t v = 0;
    for (const char* p = name + 3; hexDigit(*p) >= 0; ++p) v = v * 16 + static_cast<uint32_t>(hexDigit(*p));
    return v;
  }
  if (name[0] == 'a' && name[1] >= '0' && name[1] <= '9') {
    uint32_t v = 0;
    for (const char* p = name + 1; *p >= '0' && *p <= '9'; ++p) v = v * 10 + static_cast<uint32_t>(*p - '0');
    return v;
  }
  int32_t lo = 0, hi = kGlyphListCount - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const int c = std::strcmp(name, kGlyphList[mid].name);
    if (c == 0) return kGlyphList[mid].unicode;
    if (c < 0) hi = mid - 1;
    else lo = mid + 1;
  }
  return 0;
}

}  // namespace vex
