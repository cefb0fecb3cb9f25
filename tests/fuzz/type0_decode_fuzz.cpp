// Fuzz target over Type 0 decoding: random CMaps and random strings. The
// first byte picks how the CMap is made:
//   even: the rest up to a line "%%STRINGS" is CMap text, parsed both as the
//         encoding CMap and as a ToUnicode map (keyed by code); the bytes
//         after that line are the strings, split at every 0xFF byte (the
//         whole text is the string when the line is missing);
//   odd:  code-space ranges built directly: byte 1 gives their number (up
//         to 4), each range a length byte (1-4) and that many low and high
//         bytes; one CID range maps every code it covers; the rest is the
//         string.
// The first byte's bits 1-3 also set the font's vertical, "EU-" and
// JasmineUPC flags. Each call is given the next bytes of the string (at most
// 8) in a block of exactly that size, and must use between one byte and all
// of them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/parse_buffer.h"
#include "fonts/cmap/cmap.h"
#include "fonts/cmap/to_unicode_map.h"
#include "fonts/pdf/cid_font.h"

using namespace vex;

namespace {

// A code is at most four bytes: each call sees a window of this many bytes
// (fewer at the end), so a string costs time in proportion to its length.
constexpr size_t kWindow = 8;

void decodeAll(PdfFontType0* font, const uint8_t* bytes, size_t size) {
  size_t at = 0;
  while (at < size) {
    const size_t left = size - at;
    const int32_t window = static_cast<int32_t>(left < kWindow ? left : kWindow);
    // The window in a block of its own size: any read past it is seen.
    uint8_t* rest = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(window)));
    if (rest == nullptr) return;
    std::memcpy(rest, bytes + at, static_cast<size_t>(window));
    int32_t used = 0, unicode = 0, units = 0;
    uint16_t text[4];
    const int32_t cid = font->decodeNextChar(rest, window, &used, &unicode, text, &units);
    std::free(rest);
    if (used < 1 || used > window || units < 0 || units > 4) __builtin_trap();
    CharMetrics m;
    font->getCharMetrics(static_cast<uint32_t>(cid), &m);
    (void)font->glyphOf(cid, unicode);
    at += static_cast<size_t>(used);
  }
}

CMap* builtCMap(const uint8_t* data, size_t size, size_t* used) {
  CMap* map = new (std::nothrow) CMap();
  if (map == nullptr) return nullptr;
  map->init();
  size_t at = 0;
  const int32_t count = size > 0 ? data[at++] % 5 : 0;
  if (count > 0 && map->codeSpaceRanges.allocate(static_cast<size_t>(count))) {
    for (int32_t i = 0; i < count && at < size; ++i) {
      const int32_t n = 1 + data[at++] % 4;
      if (at + 2 * static_cast<size_t>(n) > size) break;
      CodeSpaceRange r;
      r.byteCount = n;
      for (int32_t b = 0; b < n; ++b) r.lo = r.lo << 8 | data[at++];
      for (int32_t b = 0; b < n; ++b) r.hi = r.hi << 8 | data[at++];
      map->codeSpaceRanges[map->codeSpaceCount++] = r;
    }
  }
  map->addRange(0, 0xFFFFFFFF, 1);
  *used = at;
  return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  ++data;
  --size;
  PdfFontType0 font;
  if ((mode & 2) != 0) font.flags |= FONT_FLAG_VERTICAL;
  if ((mode & 4) != 0) font.flags |= FONT_FLAG_EU_DEFAULT;
  if ((mode & 8) != 0) font.flags |= TYPE0_JASMINE;
  if ((mode & 1) != 0) {
    size_t used = 0;
    font.encodingCMap = builtCMap(data, size, &used);
    decodeAll(&font, data + used, size - used);
    return 0;
  }
  static const char kMark[] = "\n%%STRINGS\n";
  const uint8_t* mark = static_cast<const uint8_t*>(memmem(data, size, kMark, sizeof kMark - 1));
  const size_t textSize = mark != nullptr ? static_cast<size_t>(mark - data) : size;
  font.encodingCMap = new (std::nothrow) CMap();
  font.unicodeMap = new (std::nothrow) ToUnicodeMap();
  if (font.encodingCMap != nullptr) {
    font.encodingCMap->init();
    MemoryInput in(data, static_cast<int64_t>(textSize));
    parseCMap(font.encodingCMap, &in);
  }
  if (font.unicodeMap != nullptr) {
    font.unicodeMap->init();
    MemoryInput in(data, static_cast<int64_t>(textSize));
    parseToUnicode(font.unicodeMap, &in);
    font.unicodeByCode = true;
  }
  if (mark == nullptr) {
    decodeAll(&font, data, size);
    return 0;
  }
  const uint8_t* p = mark + sizeof kMark - 1;
  const uint8_t* end = data + size;
  while (p < end) {
    const uint8_t* stop = static_cast<const uint8_t*>(std::memchr(p, 0xFF, static_cast<size_t>(end - p)));
    if (stop == nullptr) stop = end;
    decodeAll(&font, p, static_cast<size_t>(stop - p));
    p = stop + 1;
  }
  return 0;
}
