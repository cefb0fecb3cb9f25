// The appearance content writers and the border style: the exact text of
// stroked and filled path blocks (number formats, operator order, clamped
// cap and join), and BS read with defaults and written back.
#include <gtest/gtest.h>

#include <string>

#include "annots/appearance_content.h"
#include "annots/border_style.h"
#include "base/path.h"
#include "base/pdf_value.h"

namespace vex {
namespace {

// Owns a PathData for the length of a test, so it is reset even when an ASSERT leaves the test
// early. add takes user units and scales them to Fixed26; the ASSERT inside it returns from add
// only, not from the calling test.
struct Path {
  PathData data;
  Path() { pathInit(data); }
  ~Path() { pathReset(data); }
  void add(int32_t type, double x, double y) {
    ASSERT_TRUE(pathAppendNode(data, type, static_cast<Fixed26>(x * FIXED26_ONE), static_cast<Fixed26>(y * FIXED26_ONE)));
  }
};

// A null block becomes "<null>", so tests can compare a missing content like any other text.
std::string text(const MemBlock<char>& b) { return b ? std::string(b.get()) : "<null>"; }

// Two PATH_CUBIC nodes are control points and the node after them is the end point, so (1,2),
// (3,4), (5,6) make one c operator. A PATH_QUAD node and its following node make one v. The last
// two arguments are cap, then join, while the text has the join (2 j) before the cap (1 J).
TEST(AnnotContent, StrokeBlock) {
  Path p;
  p.add(PATH_MOVE, 10, 20);
  p.add(PATH_LINE, 30.5, 20);
  p.add(PATH_CUBIC, 1, 2);
  p.add(PATH_CUBIC, 3, 4);
  p.add(PATH_LINE, 5, 6);
  p.add(PATH_QUAD, 7, 8);
  p.add(PATH_LINE, 9, 9);
  p.add(PATH_CLOSE, 0, 0);
  const Fixed26 width = FIXED26_ONE;
  const uint32_t red = 0xFFFF0000u;
  EXPECT_EQ(text(buildStrokeContent(p.data, &width, &red, "gs00", 1, 2)),
            "q\r\n1.000 0.000000 0.000000 RG\r\n1.000 w\r\n2 j\r\n1 J\r\n/gs00 gs\r\n10.00 20.00 m\r\n"
            "30.50 20.00 l\r\n1.000 2.000 3.000 4.000 5.000 6.000 c\r\n7.000 8.000 9.000 9.000 v\r\nh\r\nS\r\nQ\r\n");
  // No colour and no state name: neither line.
  EXPECT_EQ(text(buildStrokeContent(p.data, &width, nullptr, nullptr, 0, 0)).substr(0, 22), "q\r\n1.000 w\r\n0 j\r\n0 J\r\n");
}

TEST(AnnotContent, CapAndJoinOutsideTheirRangeAreClamped) {
  Path p;
  p.add(PATH_MOVE, 0, 0);
  p.add(PATH_LINE, 1, 1);
  const Fixed26 width = 2 * FIXED26_ONE;
  const std::string s = text(buildStrokeContent(p.data, &width, nullptr, nullptr, 7, -3));
  // The cap 7 comes down to 2 and the join -3 goes up to 0.
  EXPECT_NE(s.find("0 j\r\n2 J\r\n"), std::string::npos) << s;
  EXPECT_EQ(text(buildStrokeContent(p.data, &width, nullptr, nullptr, 40, 200)).find(":"), std::string::npos);
}

// The flag picks the fill rule: false ends in f* (even-odd), true in f (nonzero winding). The
// alpha byte 0x80 of the colour does not show in the rg operands. A path of only a move and a
// close still gives a block; one without nodes gives null.
TEST(AnnotContent, FillBlockAndEmptyPaths) {
  Path p;
  p.add(PATH_MOVE, 1, 2);
  p.add(PATH_CLOSE, 0, 0);
  const uint32_t blue = 0x800000FFu;
  EXPECT_EQ(text(buildFillContent(p.data, false, &blue, "gs01")),
            "q\r\n/gs01 gs\r\n0.000000 0.000000 1.000 rg\r\n1.000 2.000 m\r\nh\r\nf*\r\nQ\r\n");
  EXPECT_EQ(text(buildFillContent(p.data, true, nullptr, nullptr)), "q\r\n1.000 2.000 m\r\nh\r\nf\r\nQ\r\n");
  Path empty;
  const Fixed26 width = FIXED26_ONE;
  EXPECT_EQ(text(buildFillContent(empty.data, true, &blue, nullptr)), "<null>");
  EXPECT_EQ(text(buildStrokeContent(empty.data, &width, &blue, nullptr, 0, 0)), "<null>");
}

// Full components print here with six decimals (1.000000), unlike the 1.000 of the stroke and fill
// blocks.
TEST(AnnotContent, IconFillColourLine) {
  ContentText out;
  appendIconFillColor(&out, 0xFFFFFF00u);
  out.appendGState("gs00");
  EXPECT_TRUE(out.ok());
  EXPECT_EQ(std::string(out.text()), "1.000000 1.000000 0.000000 rg\r\n/gs00 gs\r\n");
}

// 3000 pieces of 7 bytes make 21,000 bytes. Comparing the whole text shows that what was written
// before a growth survives it.
TEST(AnnotContent, ContentTextGrowsPastItsStep) {
  ContentText out;
  std::string want;
  for (int i = 0; i < 3000; ++i) {
    out.append("0 0 m\r\n");
    want += "0 0 m\r\n";
  }
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(out.length(), static_cast<int32_t>(want.size()));
  EXPECT_EQ(std::string(out.text()), want);
}

// Appearance and XFDF text appended in small pieces grows its block by half
// at least each time: 8 MiB in lines of 64 bytes, a few dozen growths, not
// 2,048 steps of 4 KiB.
TEST(AnnotContent, ContentTextGrowsGeometrically) {
  ContentText out;
  const std::string line(63, 'x');
  int growths = 0;
  int64_t capacity = 0;
  for (int i = 0; i < (8 << 20) / 64; ++i) {
    out.append(line.c_str(), 63);
    out.append("\n", 1);
    if (out.capacity() != capacity) growths++;
    capacity = out.capacity();
  }
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(out.length(), 8 << 20);
  // Growing by half from a single 64-byte line to 8 MiB is a factor of 131,072, about 30 growths,
  // so 40 leaves some slack. The first allocation counts too, since capacity starts at 0 here.
  EXPECT_LE(growths, 40);
  EXPECT_EQ(out.text()[out.length() - 1], '\n');
}

// Builds a dictionary value from key and value pairs. It uses EXPECT because a gtest ASSERT cannot
// be used in a function that returns a value.
PdfValue parsed(std::initializer_list<std::pair<const char*, PdfValue*>> entries) {
  PdfValue d;
  PdfDict* dict = setDictValue(d.get());
  for (const auto& e : entries) EXPECT_TRUE(dictSet(dict, e.first, e.second->get()));
  return d;
}

TEST(AnnotBorder, ReadWithDefaults) {
  PdfValue dashed, empty, w;
  setNameValue(dashed.get(), "D");
  setArrayValue(empty.get());
  setRealValue(w.get(), FIXED26_ONE / 2);
  BorderStyle b;
  PdfValue bs = parsed({{"S", &dashed}});
  // With only S given, the width defaults to 1 and the dash to a single length of 3.
  readBorderStyle(&b, nullptr, bs->dict);
  EXPECT_EQ(b.width, FIXED26_ONE);
  EXPECT_EQ(b.style, BORDER_DASHED);
  ASSERT_EQ(b.dashCount, 1);
  EXPECT_EQ(b.dash[0], 3 * FIXED26_ONE);
  // D [] gives no lengths and is written back as [].
  PdfValue bs2 = parsed({{"D", &empty}, {"W", &w}});
  // The same b is read into again, so this also checks that the dashed style and dash length of
  // the first read are replaced: a missing S gives solid, and the empty D gives no lengths.
  readBorderStyle(&b, nullptr, bs2->dict);
  EXPECT_EQ(b.width, FIXED26_ONE / 2);
  EXPECT_EQ(b.style, BORDER_SOLID);
  EXPECT_EQ(b.dashCount, 0);
  PdfValue out;
  PdfDict* target = setDictValue(out.get());
  ASSERT_TRUE(writeBorderStyle(b, target));
  const PdfObject* d = dictFind(target, "D");
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->kind, KIND_ARRAY);
  EXPECT_EQ(d->array->count, 0);
  // A style outside 0-4 leaves S as it was.
  b.style = 7;
  // S is set beforehand so that the write has something to leave alone; W is still written
  // although the style is out of range.
  ASSERT_TRUE(dictSetName(target, "S", "I"));
  ASSERT_TRUE(writeBorderStyle(b, target));
  EXPECT_STREQ(dictFind(target, "S")->name, "I");
  EXPECT_EQ(dictFind(target, "W")->real, FIXED26_ONE / 2);
}

}  // namespace
}  // namespace vex
