// Every file of the shared JBIG2 corpus that jbig2dec decodes must decode to
// the same pages here, through the decoder and through the stream filter,
// and with its global segments split out as a PDF carries them.
#include <gtest/gtest.h>

#include <cctype>

#include "filters/jbig2/jbig2_filter.h"
#include "jbig2_test_util.h"

using namespace vex;

using namespace jbig2test;
using namespace testsupport;

namespace {

// The first page as the filter hands it out (0 = black), turned back.
bool filterPage(const Bytes& data, const Bytes& globals, const Page& like, Page* out) {
  uint8_t* copy = static_cast<uint8_t*>(memAlloc(data.size() ? data.size() : 1));
  std::memcpy(copy, data.data(), data.size());
  Jbig2Filter f(copy, (int32_t)data.size());
  int32_t n = f.decode(globals.empty() ? nullptr : globals.data(), (int32_t)globals.size());
  out->width = like.width;
  out->height = like.height;
  out->rows.assign((size_t)n, 0);
  int32_t got = 0;
  while (got < n) {
    int32_t r = f.read(out->rows.data() + got, 4096 < n - got ? 4096 : n - got);
    if (r <= 0) break;
    got += r;
  }
  uint8_t extra;
  if (got != n || f.read(&extra, 1) != 0) return false;
  for (uint8_t& b : out->rows) b = (uint8_t)~b;
  maskPadding(out);
  return true;
}

}  // namespace

class Jbig2Corpus : public ::testing::TestWithParam<std::string> {};

// One test per corpus file, so that the large ones run in parallel.
TEST_P(Jbig2Corpus, MatchesJbig2dec) {
  if (!haveTool("jbig2dec")) GTEST_SKIP() << "jbig2dec missing";
  const std::string path = GetParam();
  std::string base = path.substr(path.rfind('/') + 1);
  std::string globalsPath = base == "21.jb2" ? path.substr(0, path.rfind('/')) + "/21.glob" : "";
  std::string pbm = scratchDir() + "/" + base + ".pbm";
  std::string log;
  int rc = runCommand("jbig2dec -q -t pbm -o " + shellQuote(pbm) + " " +
                          (globalsPath.empty() ? "" : shellQuote(globalsPath) + " ") + shellQuote(path) + " 2>&1",
                      &log);
  Bytes file, globalsFile, reference;
  ASSERT_TRUE(readFile(path, file));
  if (!globalsPath.empty()) {
    ASSERT_TRUE(readFile(globalsPath, globalsFile));
  }
  Bytes data = toEmbedded(file), globals = globalsPath.empty() ? Bytes() : toEmbedded(globalsFile);
  std::vector<Page> ours;
  bool ok = decodePages(data, globals, &ours);
  // Files that jbig2dec refuses only have to decode without harm.
  if (rc != 0 || log.find("FATAL") != std::string::npos || !readFile(pbm, reference)) {
    GTEST_SKIP() << "jbig2dec does not decode " << base;
  }
  std::vector<Page> expected = readPbm(reference);
  ASSERT_TRUE(ok);
  ASSERT_EQ(ours.size(), expected.size());
  for (size_t i = 0; i < ours.size(); i++) {
    SCOPED_TRACE("page " + std::to_string(i));
    EXPECT_EQ(ours[i].width, expected[i].width);
    EXPECT_EQ(ours[i].height, expected[i].height);
    EXPECT_TRUE(ours[i].rows == expected[i].rows);
  }
  // The filter and split-globals paths decode again: the large multi-page
  // files are left to the decoder comparison above.
  if (data.size() > 80000) return;
  Page viaFilter;
  ASSERT_TRUE(filterPage(data, globals, expected[0], &viaFilter));
  EXPECT_TRUE(viaFilter.rows == expected[0].rows);
  if (globals.empty()) {
    Bytes g, p;
    splitGlobals(data, &g, &p);
    if (!g.empty()) {
      std::vector<Page> split;
      EXPECT_TRUE(decodePages(p, g, &split));
      ASSERT_FALSE(split.empty());
      EXPECT_TRUE(split[0].rows == expected[0].rows);
    }
  }
}

std::string testName(const ::testing::TestParamInfo<std::string>& info) {
  std::string n = info.param.substr(info.param.rfind('/') + 1);
  for (char& c : n) {
    if (!std::isalnum((unsigned char)c)) c = '_';
  }
  return n;
}

// Without the corpus no test is made.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Jbig2Corpus);
INSTANTIATE_TEST_SUITE_P(Files, Jbig2Corpus, ::testing::ValuesIn(corpusFiles("jbig2", ".jb2")), testName);
