// Indexed, Separation, DeviceN and Pattern: the worked examples, hostile
// hival and lookup tables, zeroed tint outputs, rows and the DeviceN cache.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "color/spaces/special_spaces.h"
#include "color_test_support.h"

using namespace vex;

namespace {

// Colour spaces are made from PDF text and checked one colour at a time and by rows, with expected
// words laid out as alpha, red, green, blue. Indexed looks its colour up in a table, Separation
// and DeviceN run a tint function into their alternate space, and Pattern passes colours to an
// underlying space if it has one. The DeviceN cache is observed by swapping the tint function for
// one that counts its calls. This function takes tint 0 to no ink and tint 1 to full cyan.
const std::string kCyan = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0 0 0] /N 1 >>";

TEST(IndexedSpace, LookupAndClamping) {
  auto s = makeSpace("[/Indexed /DeviceRGB 1 <FF0000 00FF00>]");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(bgraOf(*s, colour(1)), 0xFF00FF00u);
  EXPECT_EQ(bgraOf(*s, colour(7)), 0xFF00FF00u);
  // Indices are clamped at both ends: 7 reads entry 1 and -3 reads entry 0.
  EXPECT_EQ(bgraOf(*s, colour(-3)), 0xFFFF0000u);
  EXPECT_TRUE(s->isRgbFamily());
  // hival is kept within 0..255 and a table shorter than it reads 255.
  struct Case {
    std::string text;
    int index;
    uint32_t want;
  } cases[] = {
      {"[/Indexed /DeviceGray -5 <40>]", 0, 0xFF404040u},
      {"[/Indexed /DeviceGray -5 <4080>]", 1, 0xFF404040u},
      {"[/Indexed /DeviceGray 300 <40>]", 200, 0xFFFFFFFFu},
      {"[/Indexed /DeviceGray 2147483647 <40>]", 255, 0xFFFFFFFFu},
      {"[/Indexed /DeviceGray 3 7]", 2, 0xFFFFFFFFu},
      {"[/Indexed /DeviceRGB 2.6 <000000 111111 222222 333333>]", 9, 0xFF333333u},
      {"[/Indexed /DeviceRGB 1 <0102>]", 0, 0xFF0102FFu},
  };
  // With hival -5 kept at 0, index 1 reads entry 0 and gives 0x40, not the 0x80 that follows. A
  // number in place of the table leaves every byte missing, hence white. Hival 2.6 rounds to 3, so
  // index 9 ends on the fourth entry.
  for (const Case& c : cases) {
    auto x = makeSpace(c.text);
    ASSERT_NE(x, nullptr) << c.text;
    EXPECT_EQ(bgraOf(*x, colour(c.index)), c.want) << c.text;
  }
  auto big = makeSpace("[/Indexed /DeviceGray 300 <40>]");
  EXPECT_EQ(static_cast<IndexedSpace*>(big.get())->hival, 255);
}

TEST(IndexedSpace, LookupStreamsAndLab) {
  TestDoc t({{1, streamBody("", std::string("\x10\x20\x30\x40", 4))}, {2, "[/Indexed /DeviceRGB 3 1 0 R]"}});
  auto s = makeSpace("2 0 R", t.doc());
  ASSERT_NE(s, nullptr);
  // Entry 1 starts at byte 3, the last of the four in the stream.
  EXPECT_EQ(bgraOf(*s, colour(1)), 0xFF40FFFFu);  // R 0x40, then two missing bytes
  EXPECT_EQ(bgraOf(*s, colour(3)), 0xFFFFFFFFu);
  // An Indexed space over Lab scales L and centres a and b.
  auto lab = makeSpace("[/Indexed [/Lab << >>] 0 <FF8080>]");
  ASSERT_NE(lab, nullptr);
  ColorValue base;
  // Table byte FF becomes L 100, and 0x80, or 128, becomes 0 for a and b.
  static_cast<IndexedSpace*>(lab.get())->baseColour(0, &base);
  EXPECT_EQ(base.c[0], 100);
  EXPECT_EQ(base.c[1], 0);
  EXPECT_EQ(base.c[2], 0);
  EXPECT_EQ(bgraOf(*lab, colour(0)), 0xFFFFFFFFu);
  EXPECT_TRUE(lab->isLab());
}

TEST(IndexedSpace, Rows) {
  auto s = makeSpace("[/Indexed /DeviceRGB 2 <FF0000 00FF00 0000FF>]");
  const uint8_t in[5] = {0, 1, 2, 9, 1};
  // The sixth word is a guard: five indices must leave it 0.
  uint32_t out[6] = {};
  s->rowToBgra(out, in, 5);
  EXPECT_EQ((std::vector<uint32_t>(out, out + 6)),
            (std::vector<uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF0000FFu, 0xFF00FF00u, 0}));
  uint32_t half[3] = {};
  // Every second index is taken, 0, 2 and 1, so five pixels give three, rounded up.
  s->rowToBgraHalf(half, in, 5);
  EXPECT_EQ((std::vector<uint32_t>(half, half + 3)), (std::vector<uint32_t>{0xFFFF0000u, 0xFF0000FFu, 0xFF00FF00u}));
  uint8_t ga[4];
  s->rowToGrayAlpha(ga, in + 1, 2);
  // Green weighs 601 and blue 117 out of 1024, giving 149 and 29.
  EXPECT_EQ(ga[0], 601 * 255 >> 10);
  EXPECT_EQ(ga[1], 255);
  EXPECT_EQ(ga[2], 117 * 255 >> 10);
}

TEST(SeparationSpace, TintMappingAndRows) {
  auto sep = makeSpace("[/Separation /Cyan /DeviceCMYK " + kCyan + "]");
  ASSERT_NE(sep, nullptr);
  ColorValue cmyk;
  sep->toCmyk(colour(255), &cmyk);
  // The tint reaches the function as 255 / 256.
  EXPECT_EQ(cmyk.c[0], 254);
  EXPECT_EQ(cmyk.c[1] | cmyk.c[2] | cmyk.c[3], 0);
  auto n = makeSpace("[/DeviceN [/Cyan] /DeviceCMYK " + kCyan + "]");
  n->toCmyk(colour(255), &cmyk);
  // DeviceN takes 255 as a full 1.0 for a single colour, unlike Separation.
  EXPECT_EQ(cmyk.c[0], 255);
  // A row of 3 tints writes exactly 3 pixels.
  const uint8_t tints[3] = {0, 128, 255};
  uint32_t out[4] = {0, 0, 0, 0xDEADBEEF};
  sep->rowToBgra(out, tints, 3);
  EXPECT_EQ(out[3], 0xDEADBEEF);
  EXPECT_EQ(out[2], bgraOf(*sep, colour(255)));
  // Tint 0 is no ink, which this row conversion gives as 0xFE in each channel.
  EXPECT_EQ(out[0], 0xFFFEFEFEu);
  // The family follows the alternate space, but a pixel here is one tint byte, not four inks.
  EXPECT_TRUE(sep->isCmykFamily() && !sep->isDeviceCmyk());
  // Tint outputs the transform does not give are 0, not left over.
  auto rgb = makeSpace("[/Separation /Red /DeviceRGB << /FunctionType 2 /Domain [0 1] /N 1 >>]");
  // Without C0 and C1 the function has one output, running from 0 to 1. It fills red with 254, and
  // green and blue must read 0.
  EXPECT_EQ(bgraOf(*rgb, colour(255)), 0xFFFE0000u);
  EXPECT_EQ(bgraOf(*rgb, colour(0)), 0xFF000000u);
}

TEST(SeparationSpace, LabAlternate) {
  const std::string lab = "[/Lab << /WhitePoint [1 1 1] >>]";
  const std::string fn = "<< /FunctionType 2 /Domain [0 1] /Range [0 100 -100 100 -100 100] /C0 [0 0 0] "
                         "/C1 [100 0 0] /N 1 >>";
  auto sep = makeSpace("[/Separation /L " + lab + " " + fn + "]");
  auto n = makeSpace("[/DeviceN [/L] " + lab + " " + fn + "]");
  ASSERT_NE(sep, nullptr);
  ASSERT_NE(n, nullptr);
  EXPECT_TRUE(sep->isLab());
  EXPECT_FALSE(n->isLab());
  // Outputs are whole numbers for Lab: L 100 is white.
  EXPECT_EQ(bgraOf(*n, colour(255)), 0xFFFFFFFFu);
  EXPECT_EQ(bgraOf(*sep, colour(0)), 0xFF000000u);
}

// A tint transform that counts its evaluations.
class CountingFunction : public PdfFunction {
 public:
  // Takes ownership of f and copies its type and counts, so the wrapper has the same shape as the
  // function it replaces.
  explicit CountingFunction(PdfFunction* f) : PdfFunction(f->type), inner(f) {
    inputCount = f->inputCount;
    outputCount = f->outputCount;
  }
  Status load(const PdfObject*, PdfDocument*, FunctionBudget*) override { return Status::ok; }
  void evaluate(const Fixed26* in, Fixed26* out) const override {
    ++calls;
    inner->evaluate(in, out);
  }
  std::unique_ptr<PdfFunction> inner;
  // Mutable because evaluate is const.
  mutable int calls = 0;
};

TEST(DeviceNSpace, FourEntryCache) {
  // The first program drops the fourth input and leaves three as RGB; the second passes its three
  // inputs through.
  TestDoc t({{1, streamBody("/FunctionType 4 /Domain [0 1 0 1 0 1 0 1] /Range [0 1 0 1 0 1]", "{ pop }")},
             {2, streamBody("/FunctionType 4 /Domain [0 1 0 1 0 1] /Range [0 1 0 1 0 1]", "{ }")}});
  auto four = makeSpace("[/DeviceN [/C /M /Y /K] /DeviceRGB 1 0 R]", t.doc());
  auto three = makeSpace("[/DeviceN [/R /G /B] /DeviceRGB 2 0 R]", t.doc());
  ASSERT_NE(four, nullptr);
  ASSERT_NE(three, nullptr);
  auto count = [](ColorSpace* s) {
    auto* n = static_cast<DeviceNSpace*>(s);
    // The old function is released before the reset, which would otherwise delete it while the
    // counter still uses it. The space then owns the counter, so the returned pointer is good only
    // while the space lives.
    auto* counter = new CountingFunction(n->tintTransform.release());
    n->tintTransform.reset(counter);
    return counter;
  };
  CountingFunction* c4 = count(four.get());
  CountingFunction* c3 = count(three.get());
  // 12 pixels cycling through 4 colours.
  std::vector<uint8_t> row;
  for (int i = 0; i < 12; ++i) {
    for (int j = 0; j < 4; ++j) row.push_back(static_cast<uint8_t>(40 * (i % 4) + j));
  }
  std::vector<uint32_t> out(12);
  four->rowToBgra(out.data(), row.data(), 48);
  // Four colours take turns, so only the first four pixels run the function and the other eight
  // come from the cache.
  EXPECT_EQ(c4->calls, 4);
  for (int i = 4; i < 12; ++i) EXPECT_EQ(out[i], out[i - 4]);
  EXPECT_EQ(out[1], 0xFF28292Au);  // 40, 41, 42
  c4->calls = 0;
  four->rowToBgraHalf(out.data(), row.data(), 48);
  // Every second pixel leaves two colours, 0 and 2. Two calls, not none, show that nothing is kept
  // from the row before.
  EXPECT_EQ(c4->calls, 2);
  c4->calls = 0;
  std::vector<uint8_t> ga(24);
  four->rowToGrayAlpha(ga.data(), row.data(), 48);
  // The gray row runs the function for every pixel, repeats included.
  EXPECT_EQ(c4->calls, 12);
  // The same bytes read in threes give 12 different colours, hence 12 calls.
  three->rowToBgra(out.data(), row.data(), 36);
  EXPECT_EQ(c3->calls, 12);
  // Rows and single colours agree: 255 becomes just under 1.0 in a row.
  const uint8_t px[3] = {255, 128, 1};
  uint32_t word;
  three->rowToBgra(&word, px, 3);
  EXPECT_EQ(word, bgraOf(*three, colour(255, 128, 1)));
}

TEST(PatternSpace, WithAndWithoutUnderlying) {
  auto plain = makeSpace("/Pattern");
  uint8_t out[4] = {9, 9, 9, 9};
  plain->toBgra(colour(5), out);
  // With no underlying space the colour is fully transparent, and all four bytes are overwritten.
  EXPECT_EQ(bgraWord(out), 0u);
  EXPECT_EQ(plain->toGray(colour(5)), 0);
  ColorValue cmyk;
  plain->toCmyk(colour(5), &cmyk);
  // In CMYK the same colour is full black ink.
  EXPECT_EQ((std::vector<int>{cmyk.c[0], cmyk.c[1], cmyk.c[2], cmyk.c[3]}), (std::vector<int>{0, 0, 0, 255}));
  uint32_t word = 7;
  const uint8_t px[3] = {1, 2, 3};
  plain->rowToBgra(&word, px, 3);
  // A plain Pattern has no bytes per pixel, so the row holds 0 pixels and the word keeps its 7.
  EXPECT_EQ(word, 7u);
  EXPECT_EQ(rowPixelCount(3, plain->bytesPerPixel(), 1), 0);
  auto rgb = makeSpace("[/Pattern /DeviceRGB]");
  EXPECT_EQ(bgraOf(*rgb, colour(1, 2, 3)), 0xFF010203u);
  rgb->rowToBgra(&word, px, 3);
  EXPECT_EQ(word, 0xFF010203u);
  EXPECT_EQ(rgb->bytesPerPixel(), 3);
}

}  // namespace
