// Writes the two little-endian resource files of the CMap store from the
// Adobe CMaps that poppler-data installs:
//
//   make_cmap_files CMAP_DIR CMAP_FILE UNICODE_MAP_FILE
//
// CMAP_DIR is poppler-data's cMap folder (one subfolder per character
// collection). Every slot's CMap text is read with the engine's own parser
// and stored as it stands, with its usecmap parent by name (every parent of
// these maps is itself a slot). The CID-to-Unicode and legacy-code-to-Unicode
// maps are stored the same way; a text of more than two UTF-16 units keeps
// its first two (or only the first, where the second would be half of a
// surrogate pair), the most a stored entry holds.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/parse_buffer.h"
#include "fonts/cmap/cmap_store.h"

namespace {

using vex::CMap;
using vex::ToUnicodeMap;

struct Out {
  std::vector<uint8_t> b;
  void u16(uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  void name(const char* s) {
    char field[vex::kStoredParentName] = {};
    std::snprintf(field, sizeof field, "%s", s);
    b.insert(b.end(), field, field + sizeof field);
  }
};

std::string findFile(const std::string& dir, const char* name) {
  for (const auto& sub : std::filesystem::directory_iterator(dir)) {
    const auto p = sub.path() / name;
    if (std::filesystem::is_regular_file(p)) return p.string();
  }
  return "";
}

bool readText(const std::string& path, std::vector<uint8_t>* text) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text->insert(text->end(), buf, buf + n);
  std::fclose(f);
  return true;
}

bool isSlot(const char* name, const char* const* slots, int count) {
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(slots[i], name) == 0) return true;
  }
  return false;
}

bool fits16(long n, const char* what, const char* map) {
  if (n <= 0xFFFF) return true;
  std::fprintf(stderr, "make_cmap_files: %s has %ld %s, more than a record holds\n", map, n, what);
  return false;
}

template <typename Map>
void writeCodeSpace(Out& o, const Map& m) {
  for (int32_t i = 0; i < m.codeSpaceCount; ++i) {
    o.u32(m.codeSpaceRanges[i].lo);
    o.u32(m.codeSpaceRanges[i].hi);
    o.u32(static_cast<uint32_t>(m.codeSpaceRanges[i].byteCount));
  }
}

bool cmapRecord(const char* name, const CMap& m, Out& o) {
  if (!fits16(m.codeSpaceCount, "code-space ranges", name) || !fits16(m.singleCodes.size(), "single codes", name) ||
      !fits16(m.cidRanges.size(), "ranges", name)) {
    return false;
  }
  o.u16(static_cast<uint32_t>(m.wMode));
  o.u16(static_cast<uint32_t>(m.codeSpaceCount));
  o.u16(static_cast<uint32_t>(m.singleCodes.size()));
  o.u16(static_cast<uint32_t>(m.cidRanges.size()));
  o.name(m.parentName);
  writeCodeSpace(o, m);
  for (const vex::SingleCid& s : m.singleCodes) {
    o.u32(s.code);
    o.u32(static_cast<uint32_t>(s.cid));
  }
  for (const vex::CidRange& r : m.cidRanges) {
    o.u32(r.lo);
    o.u32(r.hi);
    o.u32(static_cast<uint32_t>(r.firstCid));
  }
  return true;
}

bool unicodeRecord(const char* name, const ToUnicodeMap& m, Out& o) {
  if (!fits16(m.codeSpaceCount, "code-space ranges", name) || !fits16(m.singles.size(), "single entries", name) ||
      !fits16(m.ranges.size(), "ranges", name)) {
    return false;
  }
  o.u16(static_cast<uint32_t>(m.codeSpaceCount));
  o.u16(static_cast<uint32_t>(m.singles.size()));
  o.u16(static_cast<uint32_t>(m.ranges.size()));
  o.u16(0);
  o.name(m.parentName);
  writeCodeSpace(o, m);
  for (const vex::UnicodeSingle& s : m.singles) {
    uint16_t second = s.text[1];
    if (second >= 0xD800 && second <= 0xDBFF) second = 0;  // half a pair would be worse than none
    o.u32(s.code);
    o.u16(s.text[0]);
    o.u16(second);
  }
  for (const vex::UnicodeRange& r : m.ranges) {
    o.u32(r.lo);
    o.u32(r.hi);
    o.u32(r.firstValue);
  }
  return true;
}

template <typename Map, typename Parse, typename Record>
bool writeFile(const std::string& dir, const char* const* slots, int count, const char* outPath, Parse parse,
               Record record) {
  Out o;
  for (int i = 0; i < count; ++i) o.u32(0);
  for (int i = 0; i < count; ++i) {
    const std::string path = findFile(dir, slots[i]);
    std::vector<uint8_t> text;
    if (path.empty() || !readText(path, &text)) {
      std::fprintf(stderr, "make_cmap_files: %s not found in %s\n", slots[i], dir.c_str());
      return false;
    }
    Map m;
    m.init();
    vex::MemoryInput in(text.data(), static_cast<int64_t>(text.size()));
    parse(&m, &in);
    if (m.parentName[0] != 0 && !isSlot(m.parentName, slots, count)) {
      std::fprintf(stderr, "make_cmap_files: parent %s of %s is no slot\n", m.parentName, slots[i]);
      return false;
    }
    const uint32_t at = static_cast<uint32_t>(o.b.size());
    for (int k = 0; k < 4; ++k) o.b[4 * i + k] = static_cast<uint8_t>(at >> (8 * k));
    if (!record(slots[i], m, o)) return false;
  }
  FILE* f = std::fopen(outPath, "wb");
  if (!f || std::fwrite(o.b.data(), 1, o.b.size(), f) != o.b.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "make_cmap_files: cannot write %s\n", outPath);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_cmap_files CMAP_DIR CMAP_FILE UNICODE_MAP_FILE\n");
    return 2;
  }
  const std::string dir = argv[1];
  const bool ok =
      writeFile<CMap>(dir, vex::kCMapSlotNames, vex::kCMapSlotCount, argv[2], vex::parseCMap, cmapRecord) &&
      writeFile<ToUnicodeMap>(dir, vex::kUnicodeMapSlotNames, vex::kUnicodeMapSlotCount, argv[3],
                              vex::parseToUnicode, unicodeRecord);
  return ok ? 0 : 1;
}
