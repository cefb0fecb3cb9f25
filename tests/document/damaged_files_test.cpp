// Fixtures made by tests/fixtures/document/make_fixtures.py: damaged copies
// of an intact file give the intact file's objects; incremental updates and
// hybrid files give the newest versions; loops and long chains end.
#include <gtest/gtest.h>

#include "document/file/object_walk.h"
#include "pdf_builder.h"
#include "test_support.h"

using namespace vex;

namespace {

std::string fixture(const char* name) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(testsupport::readFile(testsupport::fixturePath(std::string("document/") + name), bytes)) << name;
  return std::string(bytes.begin(), bytes.end());
}

TEST(DamagedFiles, GiveTheObjectsOfTheIntactFile) {
  OpenedDoc intact(fixture("base.pdf"));
  ASSERT_EQ(intact.openResult, OPEN_OK);
  ASSERT_EQ(intact.catalogResult, 0);
  std::vector<std::string> expected;
  for (int n = 1; n <= 10; n++) expected.push_back(objectText(intact.doc(), n));
  EXPECT_NE(expected[3].find("stream:"), std::string::npos);

  for (const char* name : {"damaged_junk.pdf", "damaged_shift_plus5.pdf", "damaged_shift_minus5.pdf",
                           "damaged_no_xref.pdf", "damaged_truncated.pdf", "damaged_length_ref.pdf"}) {
    OpenedDoc d(fixture(name));
    ASSERT_EQ(d.openResult, OPEN_OK) << name;
    ASSERT_EQ(d.catalogResult, 0) << name;
    for (int n = 1; n <= 10; n++) {
      std::string got = objectText(d.doc(), n);
      if (std::string(name) == "damaged_length_ref.pdf" && n == 4) {
        // Same data, measured up to "endstream"; the dictionary names the reference.
        EXPECT_EQ(got.substr(got.find(" stream:")), expected[3].substr(expected[3].find(" stream:"))) << name;
        continue;
      }
      EXPECT_EQ(got, expected[n - 1]) << name << " object " << n;
    }
  }
}

TEST(IncrementalFiles, NewestVersionWinsAndNewNumbersFollow) {
  OpenedDoc d(fixture("incremental.pdf"));
  ASSERT_EQ(d.openResult, OPEN_OK);
  EXPECT_NE(objectText(d.doc(), 4).find("4368616E67656420627920616E20757064617465"), std::string::npos);  // "Changed by an update"
  EXPECT_EQ(objectText(d.doc(), 11), "<</Added true>>");
  EXPECT_EQ(objectText(d.doc(), 9), "<</BaseFont/Helvetica/Subtype/Type1/Type/Font>>");  // from the older section
  EXPECT_EQ(d.doc()->takeNewObjectNumber(), 12);

  OpenedDoc h(fixture("hybrid.pdf"));
  ASSERT_EQ(h.openResult, OPEN_OK);
  ASSERT_EQ(h.catalogResult, 0);
  EXPECT_EQ(objectText(h.doc(), 6), "<</InObjectStream 6>>");
  EXPECT_EQ(objectText(h.doc(), 7), "[7 <736576656E>]");
  EXPECT_EQ(h.doc()->takeNewObjectNumber(), 9);
}

TEST(IncrementalFiles, LoopsAndLongChainsTerminate) {
  OpenedDoc loop(fixture("prev_loop.pdf"));
  ASSERT_EQ(loop.openResult, OPEN_OK);
  EXPECT_EQ(loop.catalogResult, 0);
  loop.doc()->loadAllPending();
  EXPECT_EQ(loop.doc()->pendingCount, 0);

  OpenedDoc many(fixture("many_trailers.pdf"));
  ASSERT_EQ(many.openResult, OPEN_OK);
  EXPECT_EQ(objectText(many.doc(), 7), "301");
  many.doc()->loadAllPending();
  EXPECT_EQ(objectText(many.doc(), 1), "<</Pages 2 0 R/Type/Catalog>>");

  // The same file without its binary marker is opened by a scan first: every
  // trailer seen, the last definition of object 7 used.
  std::string s = fixture("many_trailers.pdf");
  s.replace(s.find("\xE2\xE3\xCF\xD3"), 4, "abcd");
  OpenedDoc scanned(s);
  ASSERT_EQ(scanned.openResult, OPEN_OK);
  EXPECT_EQ(objectText(scanned.doc(), 7), "301");
}

}  // namespace
