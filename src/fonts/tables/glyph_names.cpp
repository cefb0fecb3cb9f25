#include "fonts/tables/glyph_names.h"

#include <cstring>

namespace vex {

namespace {

const GlyphListEntry kGlyphList[] = {
#include "fonts/tables/glyph_list.inc"
};

constexpr int32_t kGlyphListCount = static_cast<int32_t>(sizeof(kGlyphList) / sizeof(kGlyphList[0]));

// The names that stand for several characters (a Hebrew letter with its
// point, an Arabic ligature), sorted by the byte order of the names; the
// list above holds their first character.
struct GlyphSequence {
  const char* name;
  uint16_t units[4];
};

const GlyphSequence kGlyphSequences[] = {
#include "fonts/tables/glyph_sequences.inc"
};

// The sequence of a name, or null.
const GlyphSequence* findSequence(const char* name) {
  int32_t lo = 0, hi = static_cast<int32_t>(sizeof kGlyphSequences / sizeof kGlyphSequences[0]) - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const int c = std::strcmp(name, kGlyphSequences[mid].name);
    if (c == 0) return &kGlyphSequences[mid];
    if (c < 0) hi = mid - 1;
    else lo = mid + 1;
  }
  return nullptr;
}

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
  return findInGlyphList(kGlyphList, kGlyphListCount, name);
}

uint32_t findInGlyphList(const GlyphListEntry* list, int32_t count, const char* name) {
  if (list == nullptr || name == nullptr) return 0;
  int32_t lo = 0, hi = count - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const int c = std::strcmp(name, list[mid].name);
    if (c == 0) return list[mid].unicode;
    if (c < 0) hi = mid - 1;
    else lo = mid + 1;
  }
  return 0;
}

namespace {

// Appends one Unicode value as UTF-16 if it fits; false when it does not.
bool appendScalar(uint32_t u, uint16_t out[4], int32_t* n) {
  if (u == 0 || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return true;  // no letter, nothing to add
  if (u < 0x10000) {
    if (*n >= 4) return false;
    out[(*n)++] = static_cast<uint16_t>(u);
    return true;
  }
  if (*n >= 3) return false;
  u -= 0x10000;
  out[(*n)++] = static_cast<uint16_t>(0xD800 + (u >> 10));
  out[(*n)++] = static_cast<uint16_t>(0xDC00 + (u & 0x3FF));
  return true;
}

// The hex digits of name[0..len) as a value; false when one is not a digit.
bool hexRun(const char* name, size_t len, uint32_t* v) {
  *v = 0;
  for (size_t i = 0; i < len; ++i) {
    const int d = hexDigit(name[i]);
    if (d < 0) return false;
    *v = *v * 16 + static_cast<uint32_t>(d);
  }
  return true;
}

// One component (name[0..len), no period or underscore in it).
bool appendComponent(const char* name, size_t len, uint16_t out[4], int32_t* n) {
  char own[64];
  if (len == 0 || len >= sizeof own) return true;
  std::memcpy(own, name, len);
  own[len] = 0;
  if (len > 3 && std::strncmp(own, "uni", 3) == 0 && (len - 3) % 4 == 0) {
    uint32_t v = 0;
    for (size_t at = 3; at < len; at += 4) {
      if (!hexRun(own + at, 4, &v)) return true;
    }
    for (size_t at = 3; at < len; at += 4) {
      (void)hexRun(own + at, 4, &v);
      if (!appendScalar(v, out, n)) return false;
    }
    return true;
  }
  if (const GlyphSequence* seq = findSequence(own)) {
    for (uint16_t u : seq->units) {
      if (u != 0 && !appendScalar(u, out, n)) return false;
    }
    return true;
  }
  uint32_t v = 0;
  if (own[0] == 'u' && len >= 5 && len <= 7 && hexRun(own + 1, len - 1, &v)) return appendScalar(v, out, n);
  return appendScalar(glyphNameToUnicode(own), out, n);
}

}  // namespace

int32_t glyphNameToText(const char* name, uint16_t out[4]) {
  int32_t n = 0;
  out[0] = 0;
  if (name == nullptr) return 0;
  size_t end = 0;
  while (name[end] != 0 && name[end] != '.') ++end;
  for (size_t start = 0; start < end;) {
    size_t stop = start;
    while (stop < end && name[stop] != '_') ++stop;
    if (!appendComponent(name + start, stop - start, out, &n)) break;
    start = stop + 1;
  }
  if (n < 4) out[n] = 0;
  return n;
}

}  // namespace vex
