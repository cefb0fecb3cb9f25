// GSUB queries against fontTools' flattened lookups of real faces, and on
// small made-up tables for chaining rules, wrapping deltas and hostile
// offsets.
#include "fonts/gsub/gsub_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/io_stream.h"
#include "font_files.h"
#include "fonts/sfnt/sfnt_file.h"
#include "sfnt_bytes.h"

namespace vex {
namespace {

// The four characters are indexed without a length check, so a tag must have all four; one padded
// with spaces counts, a shorter string does not.
uint32_t tagOf(const std::string& t) { return sfntTag({t[0], t[1], t[2], t[3], 0}); }

// Loads one face's GSUB from a font file. The stream and the directory are both gone when this
// returns, so callers query the table after its file is closed, and they free it with
// freeGsubTable. False covers a file that does not open as well as a load result other than 1,
// such as the 0 for a face without GSUB.
bool loadFaceGsub(const std::string& path, int face, GsubTable* table) {
  FileStream fs(path.c_str(), 1);
  if (!fs.file) return false;
  SfntFile sfnt;
  initSfntFile(&sfnt);
  (void)openSfntFile(&sfnt, &fs);
  const int32_t r = loadGsubTable(&sfnt, face, table);
  clearSfntFile(&sfnt);
  return r == 1;
}

// One face and the features to compare in it. The mode goes to the script and also selects the
// closing check: "single" compares glyph by glyph, and another value only requires that some
// ligature lines were seen.
struct OracleCase {
  const char* file;
  int face;
  const char* mode;
  std::vector<std::string> tags;
};

class GsubOracle : public ::testing::TestWithParam<OracleCase> {};

// The script's output is read as words: "G" with the glyph count, "S" with tag, glyph and
// substitute, "L" with tag, comma-separated run, ligature glyph and glyphs used. Ligatures are
// checked as they are read. Singles are collected first, because glyphs the script does not list
// must be tested too.
TEST_P(GsubOracle, EqualsFontTools) {
  const OracleCase& c = GetParam();
  const std::string path = testfonts::fontFile(c.file);
  if (path.empty()) GTEST_SKIP() << c.file << " not installed";
  GsubTable table;
  ASSERT_TRUE(loadFaceGsub(path, c.face, &table));
  std::vector<std::string> args = {path, std::to_string(c.face), c.mode};
  args.insert(args.end(), c.tags.begin(), c.tags.end());
  std::string text;
  ASSERT_TRUE(testfonts::runOracle("gsub_dump.py", args, &text));
  std::istringstream in(text);
  std::string kind;
  int glyphCount = 0;
  std::map<std::pair<std::string, int>, int> singles;
  int ligatures = 0;
  while (in >> kind) {
    if (kind == "G") {
      in >> glyphCount;
    } else if (kind == "S") {
      std::string tag;
      int g, s;
      in >> tag >> g >> s;
      singles[{tag, g}] = s;
    } else if (kind == "L") {
      std::string tag, runText;
      int glyph, count;
      in >> tag >> runText >> glyph >> count;
      std::vector<uint16_t> run;
      std::istringstream r(runText);
      for (std::string v; std::getline(r, v, ',');) run.push_back(static_cast<uint16_t>(std::stoi(v)));
      // Runs carry no length, so a zero glyph ends them.
      run.push_back(0);
      // Starts at a value unlike a real glyph count, so a call that leaves it unset fails the
      // comparison below.
      uint16_t n = 99;
      EXPECT_EQ(gsubLigature(run.data(), &table, tagOf(tag), &n), glyph) << runText;
      EXPECT_EQ(n, count) << runText;
      ++ligatures;
    }
  }
  if (std::string(c.mode) == "single") {
    ASSERT_GT(glyphCount, 0);
    int found = 0;
    for (const std::string& tag : c.tags) {
      // Starts at 1 because 0 is the answer for "no substitution" and the end mark of a run.
      for (int g = 1; g < glyphCount; ++g) {
        auto it = singles.find({tag, g});
        // A glyph the script did not list must give 0, so a substitution made up by the reader
        // fails as surely as a missed one.
        const int want = it == singles.end() ? 0 : it->second;
        EXPECT_EQ(gsubSingleSubst(static_cast<uint16_t>(g), &table, tagOf(tag)), want) << tag << " glyph " << g;
        found += want != 0;
      }
    }
    // Without this, a script that printed no substitutions would agree with a reader that finds
    // none.
    EXPECT_GT(found, 0);
  } else {
    EXPECT_GT(ligatures, 0);
  }
  freeGsubTable(&table);
}

INSTANTIATE_TEST_SUITE_P(
    Faces, GsubOracle,
    ::testing::Values(OracleCase{"ipag.ttf", 0, "single", {"vert"}}, OracleCase{"ipagp.ttf", 0, "single", {"vert"}},
                      OracleCase{"Amiri-Regular.ttf", 0, "single", {"init", "medi", "fina", "isol"}},
                      OracleCase{"DejaVuSans.ttf", 0, "single", {"init", "medi", "fina", "isol"}},
                      OracleCase{"Amiri-Regular.ttf", 0, "liga", {"liga", "rlig"}},
                      OracleCase{"DejaVuSans.ttf", 0, "liga", {"liga"}},
                      OracleCase{"DejaVuSerif.ttf", 0, "liga", {"liga"}}),
    [](const ::testing::TestParamInfo<OracleCase>& info) {
      // The mode is part of the name because the same file appears under both modes, and
      // GoogleTest needs distinct names made of letters, digits and underscores: "ipag.ttf" in
      // mode "single" becomes "ipag_ttf_single".
      std::string name = std::string(info.param.file) + "_" + info.param.mode;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// A made-up GSUB: one feature "test" listing the given lookups, each lookup
// one of the byte blocks (type, subtables).
struct LookupSpec {
  uint16_t type;
  std::vector<std::vector<uint8_t>> subtables;
};

// Builds the whole table in memory. The lookups are written in the order given, while order holds
// the indices the feature lists, so a test can repeat an index, name one that does not exist, or
// leave a lookup reachable only through a chaining record.
std::vector<uint8_t> makeGsub(const std::vector<LookupSpec>& lookups, const std::vector<uint16_t>& order,
                              const char* tag = "test") {
  BeWriter w;
  w.u32(0x00010000).u16(0).u16(10).u16(0);  // lookup list offset patched below
  // FeatureList at 10: one record.
  w.u16(1).tag(tag).u16(8);
  w.u16(0).u16(static_cast<uint32_t>(order.size()));
  for (uint16_t i : order) w.u16(i);
  const size_t listAt = w.size();
  // The feature's length depends on order, so the list's place is known only now: with four
  // indices it is 10 + 8 + 4 + 8 = 30.
  w.put16(8, static_cast<uint32_t>(listAt));
  w.u16(static_cast<uint32_t>(lookups.size()));
  std::vector<size_t> offsetSlots;
  for (size_t i = 0; i < lookups.size(); ++i) {
    offsetSlots.push_back(w.size());
    w.u16(0);
  }
  for (size_t i = 0; i < lookups.size(); ++i) {
    const size_t at = w.size();
    // Lookup offsets count from the start of the lookup list, not of the table.
    w.put16(offsetSlots[i], static_cast<uint32_t>(at - listAt));
    w.u16(lookups[i].type).u16(0).u16(static_cast<uint32_t>(lookups[i].subtables.size()));
    // Subtable offsets count from their lookup, past its 6-byte head and the offset array. With
    // two subtables the first is at 10, and the second follows at 10 plus the first one's size.
    size_t subAt = 6 + 2 * lookups[i].subtables.size();
    for (const auto& s : lookups[i].subtables) {
      w.u16(static_cast<uint32_t>(subAt));
      subAt += s.size();
    }
    for (const auto& s : lookups[i].subtables) w.bytes(s);
  }
  return w.b;
}

// Coverage format 1 of the glyphs.
std::vector<uint8_t> coverage(const std::vector<uint16_t>& glyphs) {
  BeWriter w;
  w.u16(1).u16(static_cast<uint32_t>(glyphs.size()));
  for (uint16_t g : glyphs) w.u16(g);
  return w.b;
}

// Single substitution format 1: the coverage follows the 6-byte head, and the delta is added to
// each covered glyph modulo 65536.
std::vector<uint8_t> singleDelta(const std::vector<uint16_t>& glyphs, uint16_t delta) {
  BeWriter w;
  w.u16(1).u16(6).u16(delta).bytes(coverage(glyphs));
  return w.b;
}

// Multiple substitution of one glyph by a sequence. The one-glyph coverage takes 6 bytes after the
// 8-byte head, so the sequence offset patched in at byte 6 is 14.
std::vector<uint8_t> multiple(uint16_t glyph, const std::vector<uint16_t>& seq) {
  BeWriter w;
  w.u16(1).u16(8).u16(1).u16(0);
  const size_t seqSlot = 6;
  w.bytes(coverage({glyph}));
  w.put16(seqSlot, static_cast<uint32_t>(w.size()));
  w.u16(static_cast<uint32_t>(seq.size()));
  for (uint16_t g : seq) w.u16(g);
  return w.b;
}

// Chaining format 3: backtrack, input and lookahead coverages of one glyph
// each, and substitution records {sequence index, lookup index}.
std::vector<uint8_t> chain3(const std::vector<uint16_t>& back, const std::vector<uint16_t>& input,
                            const std::vector<uint16_t>& ahead, const std::vector<std::pair<int, int>>& records) {
  BeWriter w;
  // Places of the coverage offsets, filled in once the records are written. The second loop visits
  // the parts in the same order as the first, so slot k belongs to the k-th glyph.
  std::vector<size_t> slots;
  w.u16(3);
  for (const auto* part : {&back, &input, &ahead}) {
    w.u16(static_cast<uint32_t>(part->size()));
    for (size_t i = 0; i < part->size(); ++i) {
      slots.push_back(w.size());
      w.u16(0);
    }
  }
  w.u16(static_cast<uint32_t>(records.size()));
  for (auto [s, l] : records) w.u16(s).u16(l);
  size_t k = 0;
  for (const auto* part : {&back, &input, &ahead}) {
    for (uint16_t g : *part) {
      w.put16(slots[k++], static_cast<uint32_t>(w.size()));
      w.bytes(coverage({g}));
    }
  }
  return w.b;
}

// Chaining format 1 with one rule set for `first`: backtrack, rest of the
// input, lookahead glyphs.
std::vector<uint8_t> chain1(uint16_t first, const std::vector<uint16_t>& back, const std::vector<uint16_t>& rest,
                            const std::vector<uint16_t>& ahead, const std::vector<std::pair<int, int>>& records) {
  BeWriter w;
  w.u16(1).u16(0).u16(1).u16(0);  // coverage and set offsets patched
  w.put16(6, static_cast<uint32_t>(w.size()));
  const size_t setAt = w.size();
  // One rule, 4 bytes into the set: its offset counts from the set, not from the subtable.
  w.u16(1).u16(4);
  w.u16(static_cast<uint32_t>(back.size()));
  for (uint16_t g : back) w.u16(g);
  // The stored input count includes the first glyph, which the coverage holds and the rule leaves
  // out: rest {6} is written as count 2 and then 6.
  w.u16(static_cast<uint32_t>(rest.size() + 1));
  for (uint16_t g : rest) w.u16(g);
  w.u16(static_cast<uint32_t>(ahead.size()));
  for (uint16_t g : ahead) w.u16(g);
  w.u16(static_cast<uint32_t>(records.size()));
  for (auto [s, l] : records) w.u16(s).u16(l);
  (void)setAt;
  w.put16(2, static_cast<uint32_t>(w.size()));
  w.bytes(coverage({first}));
  return w.b;
}

// The offset counts from the start of this 8-byte subtable, so 8 means the bytes right after it
// and 0 means the subtable itself.
std::vector<uint8_t> extension(uint16_t type, uint32_t offset) {
  BeWriter w;
  w.u16(1).u16(type).u32(offset);
  return w.b;
}

// Frees the table at the end of the test. Tests pass a temporary byte vector that is gone before
// their first query. A failed load is recorded but does not stop the test, since GoogleTest's
// ASSERT macros cannot be used in a constructor.
struct Loaded {
  GsubTable table;
  explicit Loaded(const std::vector<uint8_t>& bytes) {
    EXPECT_EQ(loadGsubTableBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), &table), 1);
  }
  ~Loaded() { freeGsubTable(&table); }
};

const uint32_t kTest = tagOf("test");

TEST(Gsub, SingleAndMultipleSubstitution) {
  Loaded t(makeGsub({{1, {singleDelta({10}, 0xFFFF)}}, {1, {singleDelta({65535}, 2)}}, {2, {multiple(20, {7, 8, 9})}}},
                    {0, 0, 1, 2}));
  EXPECT_EQ(gsubSingleSubst(10, &t.table, kTest), 9);  // 10 + 0xFFFF wraps
  // 65535 + 2 = 65537, which wraps to 1.
  EXPECT_EQ(gsubSingleSubst(65535, &t.table, kTest), 1);
  EXPECT_EQ(gsubSingleSubst(20, &t.table, kTest), 7);  // only the sequence's first glyph
  EXPECT_EQ(gsubSingleSubst(21, &t.table, kTest), 0);
  EXPECT_EQ(gsubSingleSubst(0, &t.table, kTest), 0);
  EXPECT_EQ(gsubSingleSubst(10, &t.table, tagOf("vert")), 0);
  uint16_t n = 5;
  const uint16_t run[] = {10, 3, 0};
  EXPECT_EQ(gsubLigature(run, &t.table, kTest, &n), 9);  // type 1 inside a ligature walk
  EXPECT_EQ(n, 1);
}

TEST(Gsub, ChainingRules) {
  // Lookup 0: 5 -> 50. Lookup 1: format 3, backtrack 4, input 5 6, lookahead 7,
  // substitute at 0 through lookup 0, and records out of range.
  Loaded t(makeGsub({{1, {singleDelta({5, 6}, 45)}},
                     {6, {chain3({4}, {5, 6}, {7}, {{0, 0}, {1, 9}, {2, 0}}), chain3({}, {5}, {}, {{0, 0}})}}},
                    {1}));
  uint16_t run[] = {4, 5, 6, 7, 0};
  // The two counts are the glyphs before and after the current one: here 4 on one side, 6 and 7 on
  // the other. The feature lists only lookup 1; lookup 0 is reached through the record and turns 5
  // into 5 + 45 = 50.
  EXPECT_EQ(gsubChainContext(run + 1, 1, 2, &t.table, kTest), 1);
  EXPECT_EQ(run[1], 50);
  // Lookup 0 covers 6 as well and would give 51, so an unchanged 6 shows that no record reached
  // it.
  EXPECT_EQ(run[2], 6);  // record with a bad lookup index skipped
  uint16_t shortAfter[] = {4, 5, 6, 0};
  // Needs two glyphs after the current one; the second subtable (which would
  // match) is never tried.
  EXPECT_EQ(gsubChainContext(shortAfter + 1, 1, 1, &t.table, kTest), 0);
  EXPECT_EQ(shortAfter[1], 5);
  uint16_t noBack[] = {5, 6, 7, 0};
  // The count of 0 says nothing stands before the 5, so the backtrack glyph 4 cannot match.
  EXPECT_EQ(gsubChainContext(noBack, 0, 2, &t.table, kTest), 0);

  // Format 1: a rule whose records change nothing still matches.
  Loaded f1(makeGsub({{1, {singleDelta({99}, 1)}}, {6, {chain1(5, {4}, {6}, {}, {{0, 0}, {1, 0}})}}}, {1}));
  uint16_t r1[] = {4, 5, 6, 0};
  EXPECT_EQ(gsubChainContext(r1 + 1, 1, 1, &f1.table, kTest), 1);
  // Both records go through lookup 0, which covers only 99, so 5 stays although the call reported
  // a match.
  EXPECT_EQ(r1[1], 5);
  uint16_t r2[] = {3, 5, 6, 0};
  EXPECT_EQ(gsubChainContext(r2 + 1, 1, 1, &f1.table, kTest), 0);
}

TEST(Gsub, HostileTablesStayInside) {
  // An extension pointing at itself, and one whose inner type is 7 again at
  // offset 0: reading ends, and nothing matches.
  Loaded self(makeGsub({{7, {extension(7, 0)}}, {7, {extension(1, 0xFFFFFFF0)}}}, {0, 1}));
  // The second extension's offset, 0xFFFFFFF0, is far past the table; added in 32 bits it would
  // wrap to 16 bytes before the subtable.
  EXPECT_EQ(gsubSingleSubst(5, &self.table, kTest), 0);
  uint16_t run[] = {5, 0};
  EXPECT_EQ(gsubChainContext(run, 0, 0, &self.table, kTest), 0);

  // An extension of type 1 reaches a single substitution.
  std::vector<uint8_t> ext = extension(1, 8);
  const std::vector<uint8_t> inner = singleDelta({5}, 1);
  ext.insert(ext.end(), inner.begin(), inner.end());
  // Indices 7 and 0xFFFF name no lookup and must not keep lookup 0 from being used.
  Loaded viaExt(makeGsub({{7, {ext}}}, {0, 7, 0xFFFF}));
  EXPECT_EQ(gsubSingleSubst(5, &viaExt.table, kTest), 6);

  // Every truncation of a valid table loads and answers without reading past it.
  const std::vector<uint8_t> full =
      makeGsub({{1, {singleDelta({5}, 1)}}, {2, {multiple(20, {7, 8})}}, {6, {chain3({4}, {5}, {7}, {{0, 0}})}}},
               {0, 1, 2});
  for (size_t n = 0; n <= full.size(); ++n) {
    GsubTable t;
    // A copy of exactly n bytes, so a read past the cut leaves the vector instead of finding the
    // rest of the full table.
    std::vector<uint8_t> part(full.begin(), full.begin() + static_cast<long>(n));
    EXPECT_EQ(loadGsubTableBytes(part.data(), static_cast<uint32_t>(n), &t), 1);
    (void)gsubSingleSubst(5, &t, kTest);
    (void)gsubSingleSubst(20, &t, kTest);
    // Made anew for each length because a matching chain rewrites the run: the full table turns
    // its 5 into 6.
    uint16_t r[] = {4, 5, 7, 0};
    (void)gsubChainContext(r + 1, 1, 1, &t, kTest);
    uint16_t count = 0;
    (void)gsubLigature(r, &t, kTest, &count);
    freeGsubTable(&t);
  }
}

TEST(Gsub, NoTableAnswersNothing) {
  GsubTable empty;
  uint16_t run[] = {1, 2, 0};
  uint16_t n = 7;
  EXPECT_EQ(gsubSingleSubst(1, &empty, kTest), 0);
  EXPECT_EQ(gsubLigature(run, &empty, kTest, &n), 0);
  // The count is written even when nothing matches, replacing the 7.
  EXPECT_EQ(n, 0);
  EXPECT_EQ(gsubChainContext(run, 0, 1, &empty, kTest), 0);
  freeGsubTable(&empty);
  // A face without a GSUB entry leaves the table untouched.
  SfntBuilder b;
  b.table("head", std::vector<uint8_t>(54, 0));
  std::vector<uint8_t> bytes = b.build();
  MemoryStream ms(bytes.data(), static_cast<int64_t>(bytes.size()));
  SfntFile sfnt;
  initSfntFile(&sfnt);
  (void)openSfntFile(&sfnt, &ms);
  GsubTable t;
  // A marker value that shows whether a load returning 0 wrote to the table.
  t.version = 0xFFFFFFFFu;
  EXPECT_EQ(loadGsubTable(&sfnt, 0, &t), 0);
  EXPECT_EQ(t.version, 0xFFFFFFFFu);
  // Face 3 does not exist in this single-face file; the answer is again 0.
  EXPECT_EQ(loadGsubTable(&sfnt, 3, &t), 0);
}

}  // namespace
}  // namespace vex
