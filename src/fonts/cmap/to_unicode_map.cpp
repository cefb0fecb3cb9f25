#include "fonts/cmap/to_unicode_map.h"

#include <algorithm>
#include <cstring>

#include "base/byte_string.h"
#include "base/object_parser.h"
#include "fonts/cmap/cmap_scanner.h"
#include "fonts/cmap/sorted_search.h"

namespace vex {

void ToUnicodeMap::init() {
  clear();
  parent = nullptr;
  refCount = 1;
}

void ToUnicodeMap::clear() {
  codeSpaceRanges.reset();
  codeSpaceCount = 0;
  ranges.clear();
  singles.clear();
  name[0] = parentName[0] = 0;
}

bool ToUnicodeMap::findRange(uint32_t code, int32_t* index) const {
  return sortedFind(
      ranges, code, index, [](const UnicodeRange& r) { return r.lo; },
      [](const UnicodeRange& r, uint32_t c) { return r.lo <= c && c <= r.hi; });
}

bool ToUnicodeMap::findSingle(uint32_t code, int32_t* index) const {
  return sortedFind(
      singles, code, index, [](const UnicodeSingle& s) { return s.code; },
      [](const UnicodeSingle& s, uint32_t c) { return s.code == c; });
}

void ToUnicodeMap::addSingle(uint32_t code, const uint16_t* text) {
  int32_t index = 0;
  UnicodeSingle s;
  s.code = code;
  for (int i = 0; i < 4 && text[i] != 0; ++i) s.text[i] = text[i];
  if (findSingle(code, &index)) singles[index] = s;
  else (void)singles.insertAt(index, std::move(s));  // dropped when the table cannot grow
}

void ToUnicodeMap::addRange(uint32_t lo, uint32_t hi, uint32_t v) {
  int32_t r = 0;
  if (!findRange(lo, &r)) {
    if (!ranges.insertAt(r, UnicodeRange{lo, hi, v})) ranges.clear();
    return;
  }
  if (!ranges.reserve(static_cast<int64_t>(ranges.size()) + 2)) {
    ranges.clear();
    return;
  }
  // The range after R is cut back to start past hi, or removed when hi
  // reaches its end.
  auto trimNext = [&](int32_t at) {
    const int32_t n = at + 1;
    if (n >= ranges.size()) return;
    UnicodeRange& next = ranges[n];
    if (hi >= next.hi) {
      ranges.removeAt(n);
    } else if (next.lo <= hi) {
      next.firstValue += hi + 1 - next.lo;
      next.lo = hi + 1;
    }
  };
  const UnicodeRange old = ranges[r];
  // Room for two was reserved above, so these inserts cannot fail.
  if (old.firstValue - old.lo == v - lo) {
    if (hi <= old.hi) return;
    ranges[r].hi = hi;
    trimNext(r);
  } else if (lo > old.lo) {
    ranges[r].hi = lo - 1;
    (void)ranges.insertAt(r + 1, UnicodeRange{lo, hi, v});
    if (hi < old.hi) (void)ranges.insertAt(r + 2, UnicodeRange{hi + 1, old.hi, old.firstValue + (hi + 1 - old.lo)});
  } else {
    ranges[r] = UnicodeRange{lo, hi, v};
    if (hi < old.hi) {
      (void)ranges.insertAt(r + 1, UnicodeRange{hi + 1, old.hi, old.firstValue + (hi + 1 - old.lo)});
    } else {
      trimNext(r);
    }
  }
}

bool ToUnicodeMap::lookup(uint32_t code, uint16_t* out, int32_t* count) const {
  const ToUnicodeMap* m = this;
  for (int32_t depth = 0; m != nullptr && depth < kMaxCMapDepth; ++depth, m = m->parent) {
    int32_t i = 0;
    if (m->findRange(code, &i)) {
      const UnicodeRange& r = m->ranges[i];
      out[0] = static_cast<uint16_t>(r.firstValue + (code - r.lo));
      out[1] = 0;
      *count = 1;
      return true;
    }
    if (m->findSingle(code, &i)) {
      const UnicodeSingle& s = m->singles[i];
      int32_t n = 0;
      out[0] = s.text[0];
      for (n = 1; n < 4 && s.text[n] != 0; ++n) out[n] = s.text[n];
      if (n < 4) out[n] = 0;
      *count = n;
      return true;
    }
  }
  out[0] = static_cast<uint16_t>(code);
  out[1] = 0;
  *count = 1;
  return false;
}

namespace {

// Entries one parse adds at most, of each kind: far more than any font has
// codes, and few enough that text listing them in the worst order (each
// range landing before all the others) still parses quickly.
constexpr int32_t kMaxParsedSingles = 0x40000;
constexpr int32_t kMaxParsedRanges = 0x10000;

// Single entries that ranges with a destination of several units may expand
// into, over the whole map: each code of such a range takes an entry of its
// own, and nothing else in the text bounds how many a few bytes ask for.
constexpr int64_t kMaxExpandedCodes = 0x20000;

// What one parse adds to a map. Single entries are gathered in text order
// and sorted once at the end (inserting each in place would move the whole
// table per entry for a map listed backwards); the last entry for a code
// wins, as with addSingle.
struct MapBuilder {
  ToUnicodeMap* map;
  GrowArray<UnicodeSingle> singles;
  int64_t expandBudget = kMaxExpandedCodes;

  void single(uint32_t code, const uint16_t* text) {
    if (singles.size() >= kMaxParsedSingles) return;
    UnicodeSingle e;
    e.code = code;
    for (int i = 0; i < 4 && text[i] != 0; ++i) e.text[i] = text[i];
    (void)singles.append(e);  // dropped when the table cannot grow
  }
  void range(uint32_t lo, uint32_t hi, uint32_t firstValue) {
    if (map->ranges.size() < kMaxParsedRanges) map->addRange(lo, hi, firstValue);
  }
  void finish() {
    std::stable_sort(singles.begin(), singles.end(),
                     [](const UnicodeSingle& a, const UnicodeSingle& b) { return a.code < b.code; });
    if (!map->singles.empty()) {
      for (const UnicodeSingle& e : singles) map->addSingle(e.code, e.text);
      return;
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < singles.size(); ++i) {
      if (kept > 0 && singles[kept - 1].code == singles[i].code) singles[kept - 1] = singles[i];
      else singles[kept++] = singles[i];
    }
    singles.truncate(kept);
    map->singles = std::move(singles);
  }
};

// A destination after '<': its 32-bit value as the CMap parser reads it and
// its first four whole UTF-16 units.
struct Destination {
  uint32_t value = 0;
  uint16_t units[4] = {};
  int32_t unitCount = 0;
  int32_t digits = 0;
};

Destination readDestination(CMapScanner& s) {
  Destination d;
  uint32_t unit = 0;
  int32_t nibbles = 0;
  if (s.current() == '<') (void)s.skip(1);
  for (int c = s.current(); c >= 0; c = s.current()) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'Z') v = c - 'A' + 10;
    else break;
    d.value = (d.value << 4) + static_cast<uint32_t>(v);
    ++d.digits;
    unit = (unit << 4) | static_cast<uint32_t>(v & 0xF);
    if (++nibbles == 4) {
      if (d.unitCount < 4) d.units[d.unitCount++] = static_cast<uint16_t>(unit);
      unit = 0;
      nibbles = 0;
    }
    if (!s.skip(1)) break;
  }
  return d;
}

void readBfChar(MapBuilder& out, CMapScanner& s) {
  if (!s.seek('<')) return;
  const uint32_t code = s.hexValue();
  (void)s.skip(1);  // the byte that ended the digits
  s.skipWhite(true);
  ByteString str;
  parseStringToken(s.input(), &str, nullptr);
  uint16_t text[4] = {};
  const int32_t units = str.length / 2 < 4 ? str.length / 2 : 4;
  for (int32_t i = 0; i < units; ++i) {
    text[i] = static_cast<uint16_t>((str.bytes[2 * i] << 8) | str.bytes[2 * i + 1]);
  }
  clearByteString(&str);
  out.single(code, text);
}

// A begincidchar entry in a ToUnicode map: the code and one value, decimal
// or hexadecimal, taken as the character (producers write such blocks where
// bfchar belongs, and readers take them so).
void readCidChar(MapBuilder& out, CMapScanner& s) {
  if (!s.seek('<')) return;
  const uint32_t code = s.hexValue();
  (void)s.skip(1);  // the byte that ended the digits
  s.skipWhite(true);
  const uint32_t value = s.current() == '<' ? readDestination(s).value : static_cast<uint32_t>(s.decimalValue());
  out.range(code, code, value);
}

void readBfRange(MapBuilder& out, CMapScanner& s) {
  if (!s.seek('<')) return;
  const uint32_t lo = s.hexValue();
  if (!s.seek('<')) return;
  const uint32_t hi = s.hexValue();
  (void)s.skip(1);
  s.skipWhite();
  const int c = s.current();
  if (c == '[') {
    (void)s.skip(1);
    for (uint64_t code = lo; code <= hi && code - lo < kMaxCMapArraySpan; ++code) {
      s.skipWhite();
      const int k = s.current();
      if (k < 0 || k == ']') break;
      if (k == '<') {
        const Destination d = readDestination(s);
        (void)s.seek('>');
        (void)s.skip(1);
        if (d.unitCount > 1) {
          out.single(static_cast<uint32_t>(code), d.units);
        } else {
          out.range(static_cast<uint32_t>(code), static_cast<uint32_t>(code), d.value);
        }
      } else {
        out.range(static_cast<uint32_t>(code), static_cast<uint32_t>(code), static_cast<uint32_t>(s.decimalValue()));
      }
    }
    (void)s.seek(']');
    return;
  }
  if (c == '<') {
    const Destination d = readDestination(s);
    if (d.unitCount <= 1 || lo > hi) {
      out.range(lo, hi, d.value);
      return;
    }
    // Several units: each code gets them all, the last one counting up.
    for (uint64_t code = lo; code <= hi && code - lo < kMaxCMapArraySpan && out.expandBudget > 0; ++code) {
      --out.expandBudget;
      uint16_t text[4];
      std::memcpy(text, d.units, sizeof text);
      text[d.unitCount - 1] = static_cast<uint16_t>(text[d.unitCount - 1] + (code - lo));
      out.single(static_cast<uint32_t>(code), text);
    }
    return;
  }
  out.range(lo, hi, static_cast<uint32_t>(s.decimalValue()));
}

}  // namespace

void parseToUnicode(ToUnicodeMap* map, ParseBuffer* input) {
  CMapScanner s(input);
  static const char* const kHead[] = {"/CMapName", "usecmap", "begincodespacerange"};
  int k = s.find(kHead, 3, 22);
  if (k < 0) return;
  if (k == 1) s.nameInWindow(22, map->parentName, sizeof map->parentName);
  static const char* const kName[] = {"/CMapName", "begincodespacerange"};
  k = s.find(kName, 2, 22);
  if (k < 0) return;
  if (k == 0) {
    (void)s.skip(22 + 9);
    if (!s.seek('/')) return;
    s.copyName(map->name, sizeof map->name);
  }
  // A map without a code-space block still has its mappings read.
  static const char* const kSpace[] = {"begincodespacerange", "beginbfchar", "beginbfrange", "begincidchar",
                                       "begincidrange"};
  k = s.find(kSpace, 5, 0);
  if (k < 0) return;
  if (k == 0) {
    (void)s.skip(19);
    readCodeSpaceBlock(s, &map->codeSpaceRanges, &map->codeSpaceCount);
  }

  // Mappings, block after block, each read up to its end keyword whatever
  // count it announces. The CID forms of the blocks map codes to characters
  // here as the bf forms do: files carry an encoding CMap (Identity-H's
  // hundred-range blocks) as their ToUnicode, meaning each code is its own
  // character.
  MapBuilder out{map, {}};
  struct Block {
    const char* begin;
    const char* end;
    void (*read)(MapBuilder&, CMapScanner&);
  };
  static const Block kBlocks[] = {{"beginbfchar", "endbfchar", readBfChar},
                                  {"beginbfrange", "endbfrange", readBfRange},
                                  {"begincidchar", "endcidchar", readCidChar},
                                  {"begincidrange", "endcidrange", readBfRange}};
  static const char* const kBegins[] = {kBlocks[0].begin, kBlocks[1].begin, kBlocks[2].begin, kBlocks[3].begin};
  while ((k = s.find(kBegins, 4, 0)) >= 0) {
    const Block& b = kBlocks[k];
    (void)s.skip(static_cast<int>(std::strlen(b.begin)));
    while (s.nextEntry(b.end)) b.read(out, s);
  }
  out.finish();
}

}  // namespace vex
