// The CMap store: every poppler-data CMap parses, the generated resource
// files give the same maps as the texts (tables and lookups over each code
// space), counting and parents, and damaged resource files.
#include "fonts/cmap/cmap_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/parse_buffer.h"
#include "test_support.h"

namespace vex {
namespace {

// The texts here are the reference side of the comparisons, and the two .bin files below are the
// side under test. Tests check that the paths they need exist and skip when they don't.
const std::string kPopplerDir = "/usr/share/poppler/cMap";
const std::string kCMapFile = std::string(VEX_RESOURCE_DIR) + "/cmap_resources.bin";
const std::string kUnicodeFile = std::string(VEX_RESOURCE_DIR) + "/unicode_maps.bin";

// Looks one folder level below kPopplerDir for a file of that name. The iterator takes an error
// code, so a folder that can't be opened gives an empty loop and "" instead of an exception.
std::string popplerFile(const std::string& name) {
  std::error_code ec;
  for (const auto& sub : std::filesystem::directory_iterator(kPopplerDir, ec)) {
    const auto p = sub.path() / name;
    if (std::filesystem::is_regular_file(p)) return p.string();
  }
  return "";
}

// Serves both map types, with the parser passed in to match Map. The map lives on the heap, so a
// raw parent pointer to it stays valid while the vector that owns it grows. An unreadable file
// gives null.
template <typename Map, typename Parse>
std::unique_ptr<Map> parseFile(const std::string& path, Parse parse) {
  std::vector<uint8_t> text;
  if (!testsupport::readFile(path, text)) return nullptr;
  auto m = std::make_unique<Map>();
  m->init();
  MemoryInput in(text.data(), static_cast<int64_t>(text.size()));
  parse(m.get(), &in);
  return m;
}

bool haveResources() {
  return std::filesystem::exists(kCMapFile) && std::filesystem::exists(kUnicodeFile) &&
         std::filesystem::exists(kPopplerDir);
}

// Calls visit(code) for every code of a code-space range, byte by byte
// (a multi-byte range is the product of its byte ranges), at most `limit`
// codes evenly spread.
template <typename Visit>
void forEachCode(const CodeSpaceRange& r, uint64_t limit, Visit visit) {
  // Keeps the count within 1 to 4, the size of lo and hi, so the shifts below stay inside 32 bits.
  const int n = r.byteCount < 1 ? 1 : (r.byteCount > 4 ? 4 : r.byteCount);
  uint32_t lo[4], hi[4];
  uint64_t total = 1;
  for (int i = 0; i < n; ++i) {
    // Index 0 takes the most significant byte: 0x8140 with two bytes gives lo[0] = 0x81 and lo[1]
    // = 0x40.
    lo[i] = (r.lo >> (8 * (n - 1 - i))) & 0xFF;
    hi[i] = (r.hi >> (8 * (n - 1 - i))) & 0xFF;
    // A byte range that runs backwards holds no codes. Leaving here also keeps the unsigned hi -
    // lo from wrapping.
    if (hi[i] < lo[i]) return;
    total *= hi[i] - lo[i] + 1;
  }
  // A full four-byte range has 2^32 codes; with a limit of 2^18 the step is 16384. A range within
  // the limit is visited code by code.
  const uint64_t step = total > limit ? total / limit : 1;
  for (uint64_t k = 0; k < total; k += step) {
    uint64_t rest = k;
    uint32_t code = 0;
    // Reads k as a number whose digits are the byte positions, last byte fastest. For <8140> to
    // <9FFC> the last byte has 189 values, so k = 190 leaves 1 there (0x41) and carries 1 to the
    // first byte (0x82), giving 0x8241.
    for (int i = n - 1, shift = 0; i >= 0; --i, shift += 8) {
      const uint64_t span = hi[i] - lo[i] + 1;
      code |= static_cast<uint32_t>(lo[i] + rest % span) << shift;
      rest /= span;
    }
    visit(code);
  }
}

TEST(CMapStore, EveryPopplerCMapParses) {
  if (!std::filesystem::exists(kPopplerDir)) GTEST_SKIP() << "poppler-data not installed";
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kPopplerDir)) {
    if (!entry.is_regular_file()) continue;
    std::vector<uint8_t> text;
    ASSERT_TRUE(testsupport::readFile(entry.path().string(), text));
    const std::string s(text.begin(), text.end());
    // Files without this keyword are not CMap texts and don't count towards the total.
    if (s.find("begincmap") == std::string::npos) continue;
    ++files;
    // Blocks of the bf kind decide which parser reads the file; a text without them is read as a
    // code-to-CID map.
    const bool unicode = s.find("beginbf") != std::string::npos;
    int mapped = 0;
    if (unicode) {
      auto m = parseFile<ToUnicodeMap>(entry.path().string(), parseToUnicode);
      mapped = m->ranges.size() + m->singles.size();
      EXPECT_NE(m->name[0], 0) << entry.path();
    } else {
      auto m = parseFile<CMap>(entry.path().string(), parseCMap);
      mapped = m->cidRanges.size() + m->singleCodes.size();
      EXPECT_NE(m->name[0], 0) << entry.path();
      // A map with usecmap may take its code spaces from the parent, so only maps without one must
      // have their own.
      if (s.find("usecmap") == std::string::npos) EXPECT_GT(m->codeSpaceCount, 0) << entry.path();
    }
    // Maps that only add to a parent may have nothing of their own.
    if (s.find("usecmap") == std::string::npos) EXPECT_GT(mapped, 0) << entry.path();
  }
  // Keeps the test from passing on a folder that exists but holds few CMaps.
  EXPECT_GT(files, 200);
}

TEST(CMapStore, ResourceFilesEqualTheTexts) {
  if (!haveResources()) GTEST_SKIP() << "resource files or poppler-data missing";
  CMapStore store;
  store.openFiles(kCMapFile.c_str(), kUnicodeFile.c_str());
  for (int32_t i = 0; i < kCMapSlotCount; ++i) {
    const char* name = kCMapSlotNames[i];
    CMap* stored = store.acquireCMap(name);
    ASSERT_NE(stored, nullptr) << name;
    // The text map with its parent chain, each parsed from its own file.
    std::vector<std::unique_ptr<CMap>> chain;
    chain.push_back(parseFile<CMap>(popplerFile(name), parseCMap));
    // Links each text map to its parent as the store does for its own maps. The new parent is last
    // in the chain, so its child is at size - 2. The limit of four maps also ends a chain of names
    // that loops.
    while (chain.back()->parentName[0] && chain.size() < 4) {
      chain.push_back(parseFile<CMap>(popplerFile(chain.back()->parentName), parseCMap));
      chain[chain.size() - 2]->parent = chain.back().get();
    }
    CMap* text = chain[0].get();
    if (text->parentName[0]) ASSERT_NE(stored->parent, nullptr) << name;
    EXPECT_EQ(stored->wMode, text->wMode) << name;
    EXPECT_STREQ(stored->parentName, text->parentName);
    // Only the table sizes are compared directly; the contents are compared through the lookups
    // below.
    ASSERT_EQ(stored->cidRanges.size(), text->cidRanges.size()) << name;
    ASSERT_EQ(stored->singleCodes.size(), text->singleCodes.size()) << name;
    // A map without code spaces of its own is walked over those of its nearest ancestor that has
    // some.
    const CMap* spaceOwner = text;
    while (spaceOwner->codeSpaceCount == 0 && spaceOwner->parent) spaceOwner = spaceOwner->parent;
    int64_t checked = 0;
    for (int32_t r = 0; r < spaceOwner->codeSpaceCount; ++r) {
      // The limit of 262144 codes is above the 65536 of a full two-byte range, so one- and
      // two-byte ranges are checked completely.
      forEachCode(spaceOwner->codeSpaceRanges[r], 1 << 18, [&](uint32_t code) {
        if (stored->lookup(code) != text->lookup(code)) {
          ADD_FAILURE() << name << " code " << std::hex << code;
        }
        ++checked;
      });
    }
    // Without this, a map with no code space at all would pass with nothing compared.
    EXPECT_GT(checked, 0) << name;
    store.releaseCMap(stored);
  }
  for (int32_t i = 0; i < kUnicodeMapSlotCount; ++i) {
    const char* name = kUnicodeMapSlotNames[i];
    ToUnicodeMap* stored = store.acquireUnicodeMap(name);
    ASSERT_NE(stored, nullptr) << name;
    std::vector<std::unique_ptr<ToUnicodeMap>> chain;
    chain.push_back(parseFile<ToUnicodeMap>(popplerFile(name), parseToUnicode));
    while (chain.back()->parentName[0] && chain.size() < 4) {
      chain.push_back(parseFile<ToUnicodeMap>(popplerFile(chain.back()->parentName), parseToUnicode));
      chain[chain.size() - 2]->parent = chain.back().get();
    }
    ToUnicodeMap* text = chain[0].get();
    ASSERT_EQ(stored->ranges.size(), text->ranges.size()) << name;
    ASSERT_EQ(stored->singles.size(), text->singles.size()) << name;
    const ToUnicodeMap* spaceOwner = text;
    while (spaceOwner->codeSpaceCount == 0 && spaceOwner->parent) spaceOwner = spaceOwner->parent;
    for (int32_t r = 0; r < spaceOwner->codeSpaceCount; ++r) {
      forEachCode(spaceOwner->codeSpaceRanges[r], 1 << 18, [&](uint32_t code) {
        uint16_t a[5] = {}, b[5] = {};
        int32_t na = 0, nb = 0;
        const bool fa = stored->lookup(code, a, &na);
        const bool fb = text->lookup(code, b, &nb);
        // A stored entry keeps at most two units, and never half a pair.
        int32_t keep = nb > 2 ? 2 : nb;
        // Example: the units 0041 D835 DC00 would be cut to 0041 D835, which ends in a high
        // surrogate, so only 0041 is expected. With exactly two units nothing is cut and both
        // stay.
        if (keep == 2 && b[1] >= 0xD800 && b[1] <= 0xDBFF && nb > 2) keep = 1;
        // Compares the units for unmapped codes too, so both maps must also agree on what they
        // hand back when the lookup fails.
        if (fa != fb || na != keep || std::memcmp(a, b, sizeof(uint16_t) * static_cast<size_t>(keep)) != 0) {
          ADD_FAILURE() << name << " code " << std::hex << code;
        }
      });
    }
    store.releaseUnicodeMap(stored);
  }
}

TEST(CMapStore, CountsParentsAndMissingFiles) {
  if (!haveResources()) GTEST_SKIP() << "resource files missing";
  CMapStore store;
  store.openFiles(kCMapFile.c_str(), kUnicodeFile.c_str());
  // The store gives no map for the Identity names, even with both files open, nor for a null name.
  EXPECT_EQ(store.acquireCMap("Identity-H"), nullptr);
  EXPECT_EQ(store.acquireCMap("Identity-V"), nullptr);
  EXPECT_EQ(store.acquireCMap(nullptr), nullptr);
  CMap* a = store.acquireCMap("90ms-RKSJ-V");
  CMap* b = store.acquireCMap("90ms-RKSJ-V");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  // Both calls return the one loaded map and each adds a reference. The child holds a single
  // reference on its parent, however often the child itself is acquired.
  EXPECT_EQ(a->refCount, 2);
  ASSERT_NE(a->parent, nullptr);
  EXPECT_EQ(a->parent->refCount, 1);
  EXPECT_EQ(a->lookup(0x8141), 7887);  // own vertical form
  EXPECT_EQ(a->lookup(0x8140), 633);   // from the parent
  CMap* parent = store.acquireCMap("90ms-RKSJ-H");
  EXPECT_EQ(parent, a->parent);
  // One reference comes from the child and one from the direct acquisition.
  EXPECT_EQ(parent->refCount, 2);
  // The counts go down in step: the parent from 2 to 1, then the child from 2 to 1 to 0. The last
  // release also drops the child's hold on the parent, so both slots end up empty.
  store.releaseCMap(parent);
  store.releaseCMap(a);
  store.releaseCMap(b);
  EXPECT_EQ(store.cmapSlots[30].map, nullptr);
  EXPECT_EQ(store.cmapSlots[29].map, nullptr);
  // Acquiring after the last release loads the map anew, with its count starting at 1.
  CMap* again = store.acquireCMap("90ms-RKSJ-V");
  EXPECT_EQ(again->refCount, 1);
  store.releaseCMap(again);

  ToUnicodeMap* u = store.acquireUnicodeMap("Adobe-Japan1-UCS2");
  ASSERT_NE(u, nullptr);
  uint16_t out[4];
  int32_t n = 0;
  EXPECT_TRUE(u->lookup(0x22, out, &n));  // CID 34 is 'A'
  EXPECT_EQ(out[0], 'A');
  store.releaseUnicodeMap(u);

  // Only the Unicode-map file present.
  CMapStore half;
  // A path that can't be opened disables only its own kind of map; the other file still serves.
  half.openFiles((testsupport::scratchDir() + "/none.bin").c_str(), kUnicodeFile.c_str());
  EXPECT_EQ(half.acquireCMap("90ms-RKSJ-H"), nullptr);
  ToUnicodeMap* w = half.acquireUnicodeMap("GBK-EUC-UCS2");
  ASSERT_NE(w, nullptr);
  half.releaseUnicodeMap(w);
  // A store without files.
  CMapStore empty;
  empty.openFiles(nullptr, nullptr);
  EXPECT_EQ(empty.acquireUnicodeMap("GBK-EUC-UCS2"), nullptr);
}

// A CMap resource file with records for slots 0 and 1 written by hand.
struct Record {
  uint16_t wMode, spaces, singles, ranges;
  std::string parent;
  bool arrays = true;  // false: the counts only, no array bytes
};

std::string writeCMapFile(const std::string& name, const std::vector<std::pair<int, Record>>& records,
                          size_t cut = 0) {
  // The file starts with one four-byte offset per slot, low byte first. Slots that get no record
  // keep offset 0.
  std::vector<uint8_t> b(4 * kCMapSlotCount, 0);
  auto u16 = [&](uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  for (const auto& [slot, r] : records) {
    // The offset must be taken before the record's first byte is appended.
    const uint32_t at = static_cast<uint32_t>(b.size());
    for (int k = 0; k < 4; ++k) b[4 * slot + k] = static_cast<uint8_t>(at >> (8 * k));
    u16(r.wMode), u16(r.spaces), u16(r.singles), u16(r.ranges);
    char field[kStoredParentName] = {};
    // The name field has a fixed size; a longer name is cut and still ends in a zero byte.
    std::snprintf(field, sizeof field, "%s", r.parent.c_str());
    b.insert(b.end(), field, field + sizeof field);
    // Entries take 12 bytes per code space, 8 per single code and 12 per range, all zero here.
    // Counts of 2, 3 and 4 give 24 + 24 + 48 = 96 bytes.
    if (r.arrays) b.insert(b.end(), 12u * r.spaces + 8u * r.singles + 12u * r.ranges, 0);
  }
  // Bytes are cut from the end of the file, so the damage falls on the record written last.
  if (cut) b.resize(b.size() - cut);
  const std::string path = testsupport::scratchDir() + "/" + name;
  testsupport::writeFile(path, b.data(), b.size());
  return path;
}

TEST(CMapStore, DamagedResourceFiles) {
  // Slot 0 names slot 1 as its parent and slot 1 names slot 0; slot 2 names
  // itself. Acquisition ends, and releases free everything (no leak).
  const std::string loop = writeCMapFile(
      "loop.bin", {{0, {0, 1, 0, 0, "GB-EUC-V"}}, {1, {0, 0, 1, 0, "GB-EUC-H"}}, {2, {0, 0, 0, 1, "GBpc-EUC-H"}}});
  CMapStore s;
  s.openFiles(loop.c_str(), nullptr);
  CMap* a = s.acquireCMap("GB-EUC-H");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->parent, nullptr);
  // The loop is broken at the second map: slot 1 is loaded as the parent, but its own link back to
  // slot 0 stays null.
  EXPECT_EQ(a->parent->parent, nullptr);
  EXPECT_EQ(a->lookup(12345), 0);
  CMap* self = s.acquireCMap("GBpc-EUC-H");
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->parent, nullptr);
  s.releaseCMap(self);
  s.releaseCMap(a);

  // Counts that run past the end of the file, and a slot without a record.
  const std::string cut = writeCMapFile("cut.bin", {{0, {0, 0, 0xFFFF, 0xFFFF, "", false}}, {1, {0, 2, 3, 4, ""}}}, 5);
  CMapStore c;
  c.openFiles(cut.c_str(), cut.c_str());
  EXPECT_EQ(c.acquireCMap("GB-EUC-H"), nullptr);
  EXPECT_EQ(c.acquireCMap("GB-EUC-V"), nullptr);
  EXPECT_EQ(c.acquireCMap("GBK-EUC-H"), nullptr);
  EXPECT_EQ(c.acquireUnicodeMap("Adobe-GB1-UCS2"), nullptr);
  // A file too short for its header.
  const std::string tiny = testsupport::scratchDir() + "/tiny.bin";
  // Three bytes don't hold even the first slot's offset.
  testsupport::writeFile(tiny, std::string("abc"));
  CMapStore t;
  t.openFiles(tiny.c_str(), tiny.c_str());
  EXPECT_EQ(t.acquireCMap("GB-EUC-H"), nullptr);
}

}  // namespace
}  // namespace vex
