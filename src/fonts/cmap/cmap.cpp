#include "fonts/cmap/cmap.h"

#include <utility>

#include "fonts/cmap/cmap_scanner.h"
#include "fonts/cmap/sorted_search.h"

namespace vex {

void CMap::init() {
  name[0] = parentName[0] = 0;
  clearTables();
  parent = nullptr;
  wMode = 0;
  refCount = 1;
}

void CMap::clearTables() {
  codeSpaceRanges.reset();
  codeSpaceCount = 0;
  cidRanges.clear();
  singleCodes.clear();
}

namespace {

bool lengthFits(int32_t entry, int32_t wanted) { return entry == 0 || wanted == 0 || entry == wanted; }

// The length of a code written with the given number of hex digits; 0 when
// it cannot be a code of a code space (no digits, more than four bytes).
int32_t codeBytes(int digits) { return digits <= 0 || digits > 8 ? 0 : (digits + 1) / 2; }

}  // namespace

bool CMap::findRange(uint32_t code, int32_t bytes, int32_t* index) const {
  return sortedFind(
      cidRanges, code, index, [](const CidRange& r) { return r.lo; },
      [bytes](const CidRange& r, uint32_t c) { return r.lo <= c && c <= r.hi && lengthFits(r.bytes, bytes); });
}

bool CMap::findSingle(uint32_t code, int32_t bytes, int32_t* index) const {
  if (!sortedFind(
          singleCodes, code, index, [](const SingleCid& s) { return s.code; },
          [](const SingleCid& s, uint32_t c) { return s.code == c; }))
    return false;
  // Entries of one code with different lengths lie side by side.
  int32_t first = *index;
  while (first > 0 && singleCodes[first - 1].code == code) --first;
  int32_t i = first;
  for (; i < singleCodes.size() && singleCodes[i].code == code; ++i) {
    if (lengthFits(singleCodes[i].bytes, bytes)) {
      *index = i;
      return true;
    }
  }
  *index = i;  // a new length of the code goes after the ones read before it
  return false;
}

void CMap::addRange(uint32_t lo, uint32_t hi, int32_t firstCid, int32_t bytes) {
  int32_t index = 0;
  if (findRange(lo, 0, &index)) return;
  if (!cidRanges.insertAt(index, CidRange{lo, hi, firstCid, bytes})) cidRanges.clear();
}

void CMap::addSingle(uint32_t code, int32_t cid, int32_t bytes) {
  int32_t index = 0;
  if (findSingle(code, bytes, &index)) return;
  (void)singleCodes.insertAt(index, SingleCid{code, cid, bytes});  // dropped when the table cannot grow
}

int32_t CMap::lookup(uint32_t code, int32_t bytes) const {
  // First an entry written with the code's own length, then any.
  for (int32_t wanted : {bytes, 0}) {
    const CMap* m = this;
    for (int32_t depth = 0; m != nullptr && depth < kMaxCMapDepth; ++depth, m = m->parent) {
      int32_t i = 0;
      if (m->findRange(code, wanted, &i)) {
        const CidRange& r = m->cidRanges[i];
        return static_cast<int32_t>(static_cast<uint32_t>(r.firstCid) + (code - r.lo));
      }
      if (m->findSingle(code, wanted, &i)) return m->singleCodes[i].cid;
    }
    if (bytes == 0) break;
  }
  return 0;
}

namespace {

// A value of an array or a destination: hex after '<' (then past '>'), or
// decimal.
int32_t readValue(CMapScanner& s) {
  s.skipWhite();
  if (s.current() == '<') {
    const uint32_t v = s.hexValue();
    (void)s.seek('>');
    (void)s.skip(1);
    return static_cast<int32_t>(v);
  }
  return s.decimalValue();
}

}  // namespace

void readCodeSpaceBlock(CMapScanner& s, MemBlock<CodeSpaceRange>* ranges, int32_t* n) {
  // Real maps have a handful of ranges, and every code looks through them.
  constexpr int32_t kMaxCodeSpaceRanges = 256;
  *n = 0;
  ranges->reset();
  GrowArray<CodeSpaceRange> read;
  while (s.nextEntry("endcodespacerange")) {
    CodeSpaceRange r;
    r.lo = s.codeSpaceBound(&r.byteCount);
    if (!s.seek('<')) break;
    r.hi = s.hexValue();
    if (read.size() < kMaxCodeSpaceRanges && !read.append(r)) break;
  }
  if (read.empty() || !ranges->allocate(static_cast<size_t>(read.size()))) return;
  for (int32_t i = 0; i < read.size(); ++i) (*ranges)[i] = read[i];
  *n = read.size();
}

namespace {

// Entries one parse adds at most, of each kind: several times what the
// largest predefined CMaps hold, and few enough that text listing them in
// the worst order (each landing before all the others) still parses quickly.
constexpr int32_t kMaxParsedEntries = 0x10000;

void addParsedRange(CMap* cmap, uint32_t lo, uint32_t hi, int32_t firstCid, int32_t bytes) {
  if (cmap->cidRanges.size() < kMaxParsedEntries) cmap->addRange(lo, hi, firstCid, bytes);
}

void readCidRange(CMap* cmap, CMapScanner& s) {
  if (!s.seek('<')) return;
  int digits = 0;
  const uint32_t lo = s.hexValue(&digits);
  const int32_t bytes = codeBytes(digits);
  if (!s.seek('<')) return;
  const uint32_t hi = s.hexValue();
  (void)s.skip(1);  // the byte that ended hi's digits
  s.skipWhite();
  const int c = s.current();
  if (c == '[') {
    (void)s.skip(1);
    // One value per code, up to the closing bracket: a short array, a
    // missing bracket or a huge span stops there.
    for (uint64_t code = lo; code <= hi && code - lo < kMaxCMapArraySpan; ++code) {
      s.skipWhite();
      const int k = s.current();
      if (k < 0 || k == ']') break;
      const int32_t v = readValue(s);
      addParsedRange(cmap, static_cast<uint32_t>(code), static_cast<uint32_t>(code), v, bytes);
    }
    (void)s.seek(']');
    return;
  }
  if (c == '<') {
    addParsedRange(cmap, lo, hi, static_cast<int32_t>(s.hexValue()), bytes);
    return;
  }
  addParsedRange(cmap, lo, hi, s.decimalValue(), bytes);
}

void readCidChar(CMap* cmap, CMapScanner& s) {
  if (!s.seek('<')) return;
  int digits = 0;
  const uint32_t code = s.hexValue(&digits);
  if (!s.seek('>')) return;
  (void)s.skip(1);
  s.skipWhite(true);
  const int32_t cid = s.current() == '<' ? static_cast<int32_t>(s.hexValue()) : s.decimalValue();
  if (cmap->singleCodes.size() < kMaxParsedEntries) cmap->addSingle(code, cid, codeBytes(digits));
}

}  // namespace

void parseCMap(CMap* cmap, ParseBuffer* input) {
  CMapScanner s(input);
  // Parent and name.
  static const char* const kHead[] = {"/CMapName", "usecmap"};
  int k = s.find(kHead, 2, 22);
  if (k < 0) return;
  if (k == 1) s.nameInWindow(22, cmap->parentName, sizeof cmap->parentName);
  static const char* const kName[] = {"/CMapName"};
  if (s.find(kName, 1, 0) < 0) return;
  (void)s.skip(9);
  if (!s.seek('/')) return;
  s.copyName(cmap->name, sizeof cmap->name);

  // Writing mode and code space.
  static const char* const kSpace[] = {"begincodespacerange", "/WMode"};
  k = s.find(kSpace, 2, 6);
  if (k < 0) return;
  if (k == 1) {
    (void)s.skip(6 + 6);
    cmap->wMode = static_cast<int32_t>(s.nextNumber());
    static const char* const kBegin[] = {"begin"};
    if (s.find(kBegin, 1, 6) < 0) return;
  }
  if (s.startsWith("begincodespacerange", 6)) {
    (void)s.skip(6 + 19);
    readCodeSpaceBlock(s, &cmap->codeSpaceRanges, &cmap->codeSpaceCount);
  }

  // Mappings, block after block, each read up to its end keyword whatever
  // count it announces.
  static const char* const kBlocks[] = {"begincidrange", "begincidchar"};
  while ((k = s.find(kBlocks, 2, 0)) >= 0) {
    (void)s.skip(k == 0 ? 13 : 12);
    const char* end = k == 0 ? "endcidrange" : "endcidchar";
    while (s.nextEntry(end)) {
      if (k == 0) readCidRange(cmap, s);
      else readCidChar(cmap, s);
    }
  }
}

}  // namespace vex
