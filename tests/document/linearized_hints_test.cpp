// The linearized open on hand-made files: a valid page offset hint table
// gives provisional offsets and page sizes; hostile hint items (page-length
// differences wider than 32 bits, object numbers past every limit) and
// unusable Linearized dictionaries fall back to the ordinary loading.
#include <gtest/gtest.h>

#include <cstdio>

#include "pdf_builder.h"

using namespace vex;

namespace {

struct Hints {
  uint32_t leastObjects = 1;
  uint16_t objectBits = 0;
  uint32_t leastLength = 0;  // 0: the real length of page 1's object
  uint16_t lengthBits = 0;
  std::string linearizedExtra;
  int pages = 2;  // N
  bool lengthPlusOne = false;  // L one less than the file size, last byte a line feed
};

void put(std::string* s, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; i--) *s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A two-page linearized file: Linearized dictionary (object 10), the
// first-page section (written into a space reserved for it, so that every
// offset stays put), hint stream (object 11), page 1 (object 3) and the
// catalog, then page 2 (object 1), the Pages node and the main table.
std::string build(const Hints& h) {
  PdfBuilder b("1.4");
  std::string lin = "<< /Linearized 1 /L LLLLLLLLLL /H [HHHHHHHHHH 60] /O 3 /N " + std::to_string(h.pages) + " " +
                    h.linearizedExtra + " >>";
  b.object(10, lin);
  const size_t sectionLength = 9 + 2 * 20 + 5 + 2 * 20 + 70;
  int64_t sectionAt = b.size();
  b.raw(std::string(sectionLength, ' '));
  std::string hint;
  put(&hint, h.leastObjects, 4);
  put(&hint, 0, 4);
  put(&hint, h.objectBits, 2);
  put(&hint, h.leastLength, 4);
  put(&hint, h.lengthBits, 2);
  hint += std::string(20, '\0');
  int64_t hintAt = b.size();
  b.stream(11, "", hint);
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>");
  b.object(4, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(1, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 500] /Rotate 90 >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R 1 0 R] /Count 2 >>");
  int64_t main = b.xrefTable({0, 1, 2}, "/Root 4 0 R", 12);
  b.startxref(main);
  char row[64];
  std::string first = "xref\n3 2\n";
  for (int n : {3, 4}) {
    snprintf(row, sizeof row, "%010lld 00000 n \n", static_cast<long long>(b.offsets[n]));
    first += row;
  }
  first += "10 2\n";
  for (int n : {10, 11}) {
    snprintf(row, sizeof row, "%010lld 00000 n \n", static_cast<long long>(b.offsets[n]));
    first += row;
  }
  first += "trailer << /Size 12 /Root 4 0 R /Prev " + std::to_string(main) + " >>";
  EXPECT_LE(first.size(), sectionLength);
  std::string data = b.data;
  data.replace(static_cast<size_t>(sectionAt), first.size(), first);
  if (h.lengthPlusOne) data += "\n";
  char num[16];
  snprintf(num, sizeof num, "%-10lld", static_cast<long long>(data.size() - (h.lengthPlusOne ? 1 : 0)));
  data.replace(data.find("LLLLLLLLLL"), 10, num);
  snprintf(num, sizeof num, "%-10lld", static_cast<long long>(hintAt));
  data.replace(data.find("HHHHHHHHHH"), 10, num);
  return data;
}

int64_t page2Offset(const std::string& data) { return static_cast<int64_t>(data.find("\n1 0 obj") + 1); }
int64_t page1Offset(const std::string& data) { return static_cast<int64_t>(data.find("\n3 0 obj") + 1); }

TEST(LinearizedHints, ValidTableGivesProvisionalOffsetsAndSizes) {
  Hints h;
  std::string probe = build(h);
  h.leastLength = static_cast<uint32_t>(page2Offset(probe) - page1Offset(probe));
  std::string data = build(h);
  OpenedDoc d(data);
  ASSERT_EQ(d.openResult, OPEN_OK);
  EXPECT_EQ(d.handle->linearization, LINEARIZED_HINTS);
  ASSERT_EQ(d.handle->pageSizes.count, 2);
  EXPECT_EQ(d.handle->pageSizes.records[0].objNum, 3);
  EXPECT_EQ(d.handle->pageSizes.records[0].width, 20000);
  EXPECT_EQ(d.handle->pageSizes.records[0].height, 30000);
  EXPECT_EQ(d.handle->pageSizes.records[1].objNum, 1);
  EXPECT_EQ(d.handle->pageSizes.records[1].width, 50000);  // rotated 90
  EXPECT_EQ(d.handle->pageSizes.records[1].height, 40000);
  EXPECT_EQ(d.doc()->xref[1].first, page2Offset(data));
  EXPECT_EQ(d.catalogResult, 0);
  EXPECT_EQ(objectText(d.doc(), 2), "<</Count 2/Kids[3 0 R 1 0 R]/Type/Pages>>");

  // With open flag bit 1 every page takes the first page's size.
  OpenedDoc same(data, 3);
  ASSERT_EQ(same.openResult, OPEN_OK);
  EXPECT_EQ(same.handle->pageSizes.records[1].width, 20000);
}

TEST(LinearizedHints, HostileOrUnusableDataFallsBack) {
  struct Case {
    const char* name;
    Hints hints;
    int state;
  } cases[] = {
      {"length differences wider than 32 bits", [] { Hints h; h.lengthBits = 40; return h; }(), LINEARIZED_ORDINARY},
      {"object-count differences wider than 32 bits", [] { Hints h; h.objectBits = 33; return h; }(), LINEARIZED_ORDINARY},
      {"object numbers past every limit", [] { Hints h; h.pages = 3; h.leastObjects = 0x7FFFFFF0; return h; }(),
       LINEARIZED_ORDINARY},
      {"N past the file size", [] { Hints h; h.pages = 99999999; return h; }(), LINEARIZED_LENGTH_ONLY},
      {"P 1", [] { Hints h; h.linearizedExtra = "/P 1"; return h; }(), LINEARIZED_LENGTH_ONLY},
      {"L one less, last byte a line feed", [] { Hints h; h.lengthPlusOne = true; return h; }(), LINEARIZED_HINTS},
  };
  for (const Case& c : cases) {
    std::string data = build(c.hints);
    OpenedDoc d(data);
    ASSERT_EQ(d.openResult, OPEN_OK) << c.name;
    EXPECT_EQ(d.handle->linearization, c.state) << c.name;
    EXPECT_EQ(d.catalogResult, 0) << c.name;
    EXPECT_EQ(objectText(d.doc(), 1), "<</MediaBox[0 0 400 500]/Parent 2 0 R/Rotate 90/Type/Page>>") << c.name;
  }
}

}  // namespace
