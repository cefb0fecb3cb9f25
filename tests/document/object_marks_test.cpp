// The marking walks: objects reached through references and object
// streams, numbers past the cross-reference data, excluded numbers, the
// not-a-stream bit, cycles and a chain too long for recursion.
#include "document/file/object_marks.h"

#include <gtest/gtest.h>

#include "base/mem.h"
#include "document/document_model.h"
#include "pdf_builder.h"

using namespace vex;

namespace {

TEST(ObjectMarks, ReachableThroughObjectStreamsAndPending) {
  // Objects 5 and 6 live in object stream 4; 6 refers to 7 (a stream) and
  // back to 5, and to 900, which no section lists.
  PdfBuilder b("1.7");
  b.object(1, "<< /Type /Catalog /Pages 2 0 R /Extra 5 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  b.objectStream(4, {{5, "<< /Next 6 0 R >>"}, {6, "[5 0 R 7 0 R 900 0 R]"}});
  b.stream(7, "", "data");
  std::map<int, XrefRow> rows = {{0, {0, 0, 65535}},
                                 {1, {1, b.offsets[1], 0}},
                                 {2, {1, b.offsets[2], 0}},
                                 {4, {1, b.offsets[4], 0}},
                                 {5, {2, 4, 0}},
                                 {6, {2, 4, 1}},
                                 {7, {1, b.offsets[7], 0}}};
  const int64_t x = b.xrefStream(8, rows, "/Root 1 0 R");
  b.startxref(x);
  OpenedDoc d(b.data);
  PdfDocument* doc = d.doc();
  ReachabilityMap map;
  markReachable(doc, &map, 1, 0);
  ASSERT_NE(map.marks, nullptr);
  EXPECT_EQ(map.size % 256, 0);
  for (int n : {1, 2, 4, 5, 6, 7}) EXPECT_EQ(map.marks[n], 1) << n;
  EXPECT_EQ(map.marks[3], 0);
  EXPECT_EQ(map.marks[8], 0);
  if (map.size > 900) {
    EXPECT_EQ(map.marks[900], 0);
  }
  memFree(map.marks);
}

TEST(ObjectMarks, FlagsExcludedAndLongChains) {
  PdfBuilder b("1.4");
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 /Chain 10 0 R /Skip 3 0 R /S 4 0 R >>");
  b.object(3, "<< /Hidden 5 0 R >>");
  b.stream(4, "/Back 2 0 R", "xy");
  b.object(5, "5");
  std::vector<int> nums = {0, 1, 2, 3, 4, 5};
  const int chain = 20000;
  for (int i = 0; i < chain; ++i) {
    b.object(10 + i, "[" + std::to_string(11 + i) + " 0 R]");
    nums.push_back(10 + i);
  }
  const int64_t x = b.xrefTable(nums, "/Root 1 0 R");
  b.startxref(x);
  OpenedDoc d(b.data);
  PdfDocument* doc = d.doc();
  std::vector<uint8_t> flags(static_cast<size_t>(doc->xrefCount), 0);
  const int32_t excluded[1] = {3};
  ObjectFlagMap map{flags.data(), static_cast<int32_t>(flags.size()), excluded, 1};
  markObjectFlags(doc, &map, 2, 0);
  EXPECT_EQ(flags[2], OBJECT_FLAG_REACHED | OBJECT_FLAG_NOT_STREAM);
  EXPECT_EQ(flags[4], OBJECT_FLAG_REACHED);  // a stream
  EXPECT_EQ(flags[3], 0);                    // excluded, and what only it reaches
  EXPECT_EQ(flags[5], 0);
  EXPECT_EQ(flags[10 + chain - 1], OBJECT_FLAG_REACHED | OBJECT_FLAG_NOT_STREAM);
  EXPECT_EQ(flags[1], 0);
  ReachabilityMap reach;
  markReachable(doc, &reach, 0, 0);  // object 0: nothing
  EXPECT_EQ(reach.size, 0);
  markReachable(doc, &reach, 10, 0);
  EXPECT_EQ(reach.marks[10 + chain - 1], 1);
  memFree(reach.marks);
}

}  // namespace
