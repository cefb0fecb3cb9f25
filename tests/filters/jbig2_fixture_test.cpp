// Committed JBIG2 files (one per coding feature) against the page hashes
// jbig2dec gave for them, through the decoder and the stream filter; split
// global segments; truncated copies that must end cleanly.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "filters/jbig2/jbig2_filter.h"
#include "jbig2_test_util.h"

using namespace vex;

using namespace jbig2test;
using namespace testsupport;

namespace {

struct Expected {
  std::string name;
  uint32_t page, width, height;
  uint64_t hash;
};

std::vector<Expected> expectedPages() {
  std::vector<Expected> out;
  std::ifstream in(fixturePath("jbig2/expected.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    Expected e;
    std::string hex;
    if (s >> e.name >> e.page >> e.width >> e.height >> hex) {
      e.hash = std::stoull(hex, nullptr, 16);
      out.push_back(e);
    }
  }
  return out;
}

Bytes fixture(const std::string& name) {
  Bytes b;
  EXPECT_TRUE(readFile(fixturePath("jbig2/" + name), b)) << name;
  return b;
}

// The embedded data and globals of a fixture.
void load(const std::string& name, Bytes* data, Bytes* globals) {
  *data = toEmbedded(fixture(name + ".jb2"));
  globals->clear();
  if (name == "21") *globals = fixture("21.glob");
}

}  // namespace

TEST(Jbig2Fixtures, PagesMatchJbig2decHashes) {
  std::vector<Expected> expected = expectedPages();
  ASSERT_GE(expected.size(), 8u);
  std::string loaded;
  std::vector<Page> pages;
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name + " page " + std::to_string(e.page));
    if (e.name != loaded) {
      Bytes data, globals;
      load(e.name, &data, &globals);
      pages.clear();
      ASSERT_TRUE(decodePages(data, globals, &pages));
      loaded = e.name;
    }
    ASSERT_LT(e.page, pages.size());
    const Page& p = pages[e.page];
    EXPECT_EQ(p.width, e.width);
    EXPECT_EQ(p.height, e.height);
    EXPECT_EQ(fnv64(p.rows), e.hash);
  }
}

// The filter hands out the first page inverted, stride bytes per row.
TEST(Jbig2Fixtures, FilterOutputIsTheInvertedFirstPage) {
  Bytes data, globals;
  load("sampledata", &data, &globals);
  std::vector<Page> pages;
  ASSERT_TRUE(decodePages(data, globals, &pages));
  uint8_t* copy = static_cast<uint8_t*>(memAlloc(data.size()));
  std::memcpy(copy, data.data(), data.size());
  Jbig2Filter f(copy, (int32_t)data.size());
  EXPECT_EQ(f.kind, FILTER_JBIG2);
  ASSERT_EQ(f.decode(nullptr, 0), (int32_t)pages[0].rows.size());
  Bytes out(pages[0].rows.size() + 10);
  EXPECT_EQ(f.read(out.data(), 0), 0);
  int32_t got = f.read(out.data(), 100);
  got += f.read(out.data() + got, (int32_t)out.size() - got);
  ASSERT_EQ(got, (int32_t)pages[0].rows.size());
  for (size_t i = 0; i < pages[0].rows.size(); i++) ASSERT_EQ((uint8_t)~out[i], pages[0].rows[i]) << i;
  uint8_t b;
  EXPECT_EQ(f.read(&b, 1), 0);
  f.rewind();
  EXPECT_EQ(f.read(&b, 1), 0);
  f.close();
  EXPECT_EQ(f.read(&b, 1), 0);
}

// Global segments split out as a PDF's JBIG2Globals give the same pages, and
// so does 21.jb2 with its globals put back in front.
TEST(Jbig2Fixtures, SplitGlobalsGiveTheSamePage) {
  Bytes data, globals, g, p;
  load("sampledata", &data, &globals);
  splitGlobals(data, &g, &p);
  ASSERT_FALSE(g.empty());
  std::vector<Page> whole, split;
  ASSERT_TRUE(decodePages(data, Bytes(), &whole));
  ASSERT_TRUE(decodePages(p, g, &split));
  ASSERT_EQ(whole.size(), split.size());
  for (size_t i = 0; i < whole.size(); i++) EXPECT_TRUE(whole[i].rows == split[i].rows);

  load("21", &data, &globals);
  std::vector<Page> apart, together;
  ASSERT_TRUE(decodePages(data, globals, &apart));
  ASSERT_TRUE(decodePages(concat({globals, data}), Bytes(), &together));
  ASSERT_EQ(apart.size(), 1u);
  ASSERT_EQ(together.size(), 1u);
  EXPECT_TRUE(apart[0].rows == together[0].rows);
}

// Every fixture cut short anywhere decodes without harm (the sanitizers
// watch), each data copy exactly as long as the cut.
TEST(Jbig2Fixtures, TruncatedStreamsEndCleanly) {
  for (const char* name : {"sampledata", "21", "042_11", "042_24", "amb_1", "042_3"}) {
    SCOPED_TRACE(name);
    Bytes data, globals;
    load(name, &data, &globals);
    // Every cut of the small file; a few of the large ones, whose pages take
    // long to decode.
    size_t step = data.size() < 1000 ? 1 : data.size() / 5 + 1;
    for (size_t n = 0; n < data.size(); n += step) {
      Bytes cut(data.begin(), data.begin() + n);
      cut.shrink_to_fit();
      std::vector<Page> pages;
      decodePages(cut, globals, &pages);
      for (const Page& p : pages) EXPECT_EQ(p.rows.size(), (size_t)strideOf(p.width) * p.height);
    }
  }
}
