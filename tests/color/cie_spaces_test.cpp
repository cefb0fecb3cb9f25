// CalGray, CalRGB, Lab and ICCBased: the worked examples, and CalRGB and Lab
// against a double-precision colour-science reference (cie_reference.py).
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "color/spaces/cie_spaces.h"
#include "color_test_support.h"
#include "test_support.h"

using namespace vex;
using namespace vex::testsupport;

namespace {

// The gamma is read and stored but has no effect on colour: 128 comes out as 0x80 in all three
// channels, and the row conversion passes 77 through with alpha 255.
TEST(CieSpaces, CalGrayConvertsAsDeviceGray) {
  auto s = makeSpace("[/CalGray << /Gamma 2.2 /WhitePoint [0.9505 1 1.089] >>]");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(bgraOf(*s, colour(128)), 0xFF808080u);
  auto* cal = static_cast<CalGraySpace*>(s.get());
  // The stored gamma has 26 fraction bits, so dividing by 1 << 26 gives the number back to within
  // rounding.
  EXPECT_NEAR(static_cast<double>(cal->gamma) / (1 << 26), 2.2, 1e-6);
  EXPECT_TRUE(s->isGrayFamily());
  uint8_t row[2];
  const uint8_t in[1] = {77};
  s->rowToGrayAlpha(row, in, 1);
  EXPECT_EQ(row[0], 77);
  EXPECT_EQ(row[1], 255);
}

// An empty dictionary must still give a usable space. Its defaults set both skip flags and a gamma
// of 1, under which table entry 51 is 51 / 255 = 0.2.
TEST(CieSpaces, CalRgbExamples) {
  auto s = makeSpace("[/CalRGB << >>]");
  ASSERT_NE(s, nullptr);
  auto* cal = static_cast<CalRgbSpace*>(s.get());
  EXPECT_EQ(cal->skipWhite, 1);
  EXPECT_EQ(cal->skipBlack, 1);
  EXPECT_DOUBLE_EQ(cal->gammaTable[1][51], 0.2);
  EXPECT_EQ(bgraOf(*s, colour(255, 255, 255)), 0xFFFFF9FFu);  // R 255, G 249, B 255
  EXPECT_EQ(bgraOf(*s, colour(255, 0, 0)), 0xFFFF0045u);      // R 255, G 0, B 69
  // Rows are not calibrated.
  const uint8_t in[3] = {10, 20, 30};
  uint32_t word = 0;
  // The count is in sample bytes, not pixels: 3 bytes make one word here, and 10, 20, 30 land
  // unchanged as 0A, 14, 1E.
  s->rowToBgra(&word, in, 3);
  EXPECT_EQ(word, 0xFF0A141Eu);
  auto d65 = makeSpace("[/CalRGB << /WhitePoint [0.9505 1.0 1.089] >>]");
  EXPECT_EQ(static_cast<CalRgbSpace*>(d65.get())->skipWhite, 0);
  EXPECT_NEAR(static_cast<CalRgbSpace*>(d65.get())->whiteX, 0.9505, 1e-6);
  auto zero = makeSpace("[/CalRGB << /WhitePoint [0 1 0] /BlackPoint [0.1 0 0] >>]");
  // A white point of [0 1 0] sets the flag just as a missing one does, while a single nonzero
  // black point component is enough to clear skipBlack.
  EXPECT_EQ(static_cast<CalRgbSpace*>(zero.get())->skipWhite, 1);
  EXPECT_EQ(static_cast<CalRgbSpace*>(zero.get())->skipBlack, 0);
  // Components beyond 0..255 index the ends of the gamma tables.
  EXPECT_EQ(bgraOf(*s, colour(1000, -5, 255)), bgraOf(*s, colour(255, 0, 255)));
}

TEST(CieSpaces, LabExamples) {
  // The argument has 12 fraction bits and goes through a square-root curve. An input of 1 is
  // 1/4096, its root is 1/64, and 255/64 rounds to 4. Negative input gives 0 and input beyond full
  // scale gives 255.
  EXPECT_EQ(labOutputByte(4064), 254);
  EXPECT_EQ(labOutputByte(4065), 255);
  EXPECT_EQ(labOutputByte(0), 0);
  EXPECT_EQ(labOutputByte(-7), 0);
  EXPECT_EQ(labOutputByte(1), 4);
  EXPECT_EQ(labOutputByte(INT32_MAX), 255);
  auto s = makeSpace("[/Lab << /WhitePoint [1 1 1] >>]");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(bgraOf(*s, colour(100, 0, 0)), 0xFFFFFFFFu);
  EXPECT_EQ(bgraOf(*s, colour(0, 0, 0)), 0xFF000000u);
  // L 100 has to give pure white and L 0 pure black under this white point too, not just under [1
  // 1 1].
  auto d50 = makeSpace("[/Lab << /WhitePoint [0.9642 1 0.8249] /Range [-128 127 -128 127] >>]");
  EXPECT_EQ(bgraOf(*d50, colour(100, 0, 0)), 0xFFFFFFFFu);
  EXPECT_EQ(bgraOf(*d50, colour(0, 0, 0)), 0xFF000000u);
  EXPECT_TRUE(d50->isLab());
  // Row bytes: 255 is L 100, 128 is L 50; a and b lowered by 128.
  const uint8_t in[6] = {255, 128, 128, 128, 128, 128};
  uint32_t words[2];
  d50->rowToBgra(words, in, 6);
  EXPECT_EQ(words[0], bgraOf(*d50, colour(100, 0, 0)));
  EXPECT_EQ(words[1], bgraOf(*d50, colour(50, 0, 0)));
  uint8_t ga[4];
  // Two bytes are written for each pixel, gray and then alpha, so ga[3] is the alpha of the second
  // pixel.
  d50->rowToGrayAlpha(ga, in, 6);
  EXPECT_EQ(ga[0], d50->toGray(colour(100, 0, 0)));
  EXPECT_EQ(ga[3], 255);
  // Hostile components stay defined.
  bgraOf(*d50, colour(INT32_MAX, INT32_MIN, INT32_MAX));
}

TEST(CieSpaces, IccBased) {
  // Each numbered object is one variant of the profile stream. Object 10 is a bare dictionary
  // without stream data, and object 11 has no /N.
  TestDoc t({{1, streamBody("/N 3", "profile")},
             {2, streamBody("/N 2", "profile")},
             {3, streamBody("/N 2 /Alternate /DeviceRGB", "")},
             {4, streamBody("/N 3 /Range [0 1 0 1.6 -1 1]", "")},
             {5, streamBody("/N 3 /Range [0 1 0 2 0 2 0 2]", "")},
             {6, streamBody("/N 1 /Alternate /Foo", "")},
             {7, streamBody("/N 0 /Alternate /DeviceRGB", "")},
             {8, streamBody("/N -3", "")},
             {9, streamBody("/N 6 /Alternate /DeviceCMYK", "")},
             {10, "<< /N 3 >>"},
             {11, streamBody("/Alternate /DeviceRGB", "")}});
  auto rgb = makeSpace("[/ICCBased 1 0 R]", t.doc());
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(rgb->kind, CS_ICC_BASED);
  EXPECT_EQ(rgb->componentCount, 3);
  EXPECT_TRUE(rgb->isRgbFamily());
  // The stream holds only the word "profile", so the components are expected unchanged, as in
  // DeviceRGB.
  EXPECT_EQ(bgraOf(*rgb, colour(1, 2, 3)), 0xFF010203u);
  const uint8_t in[6] = {1, 2, 3, 4, 5, 6};
  uint32_t words[2];
  rgb->rowToBgra(words, in, 6);
  EXPECT_EQ(words[1], 0xFF040506u);
  EXPECT_EQ(makeSpace("[/ICCBased 2 0 R]", t.doc()), nullptr);
  // Two samples a pixel over a three-component Alternate: no device space
  // has two components to stand in for it.
  EXPECT_EQ(makeSpace("[/ICCBased 3 0 R]", t.doc()), nullptr);
  auto ranged = makeSpace("[/ICCBased 4 0 R]", t.doc());
  auto* r = static_cast<IccBasedSpace*>(ranged.get());
  // Range holds a minimum and a maximum for each component, so index 1 has the maximum 1.6, which
  // becomes 2, and index 2 has the minimum -1.
  EXPECT_EQ(r->rangeMax[1], fixedFromInt(2));  // rounded to whole numbers
  EXPECT_EQ(r->rangeMin[2], fixedFromInt(-1));
  auto ignored = makeSpace("[/ICCBased 5 0 R]", t.doc());
  // Eight numbers do not match three components, which need six, so the whole Range is dropped and
  // the maximum stays 1 instead of 2.
  EXPECT_EQ(static_cast<IccBasedSpace*>(ignored.get())->rangeMax[1], FIXED26_ONE);
  // An unusable Alternate falls back to the device space by count.
  auto gray = makeSpace("[/ICCBased 6 0 R]", t.doc());
  ASSERT_NE(gray, nullptr);
  EXPECT_TRUE(gray->isGrayFamily());
  // A count of zero or below is refused, even where the Alternate alone would be usable.
  EXPECT_EQ(makeSpace("[/ICCBased 7 0 R]", t.doc()), nullptr);
  EXPECT_EQ(makeSpace("[/ICCBased 8 0 R]", t.doc()), nullptr);
  // Six samples a pixel are never read as four.
  EXPECT_EQ(makeSpace("[/ICCBased 9 0 R]", t.doc()), nullptr);
  EXPECT_EQ(makeSpace("[/ICCBased 10 0 R]", t.doc()), nullptr);
  // The Alternate does not supply a missing /N.
  EXPECT_EQ(makeSpace("[/ICCBased 11 0 R]", t.doc()), nullptr);
}

// The reference's "R G B" for each input line.
std::vector<std::array<double, 3>> reference(const std::string& lines) {
  const std::string input = scratchDir() + "/cie.txt";
  // These checks are EXPECT because a fatal ASSERT can only be used in a function returning void.
  EXPECT_TRUE(writeFile(input, lines));
  std::string out;
  EXPECT_EQ(runCommand("/usr/bin/python3 " + shellQuote(std::string(VEX_SOURCE_DIR) + "/tests/color/cie_reference.py") +
                           " < " + shellQuote(input),
                       &out),
            0);
  std::istringstream in(out);
  std::vector<std::array<double, 3>> rgb;
  std::array<double, 3> v;
  while (in >> v[0] >> v[1] >> v[2]) rgb.push_back(v);
  return rgb;
}

// Collects the error over a set of cases; withinTwo against channels gives the share of channels
// that lie at most 2 levels from the reference.
struct Distances {
  double worst = 0;        // over all channels
  double worstLit = 0;     // over channels the reference puts at 32 or more
  int withinTwo = 0, channels = 0;
};

// How far the engine's colours lie from the reference, channel by channel.
Distances distances(const std::vector<std::pair<std::shared_ptr<ColorSpace>, ColorValue>>& cases,
                    const std::vector<std::array<double, 3>>& ref) {
  // Colours are matched with reference lines by position. If the script printed too few lines,
  // this reports it and the loop stops at the shorter list.
  EXPECT_EQ(ref.size(), cases.size());
  Distances d;
  for (size_t i = 0; i < cases.size() && i < ref.size(); ++i) {
    uint8_t out[4];
    cases[i].first->toBgra(cases[i].second, out);
    for (int ch = 0; ch < 3; ++ch) {
      // toBgra writes blue first while the reference gives red first, so channel 0 is read from
      // out[2] and channel 2 from out[0].
      const double e = std::abs(out[2 - ch] - ref[i][ch]);
      d.worst = std::max(d.worst, e);
      if (ref[i][ch] >= 32) d.worstLit = std::max(d.worstLit, e);
      d.withinTwo += e <= 2;
      ++d.channels;
    }
  }
  return d;
}

// Each number gets a leading space, so that results can be joined directly after a keyword or
// after one another. Ten digits are written, since the stream's default of six would lose
// precision.
std::string numbers(const std::vector<double>& v) {
  std::ostringstream s;
  s.precision(10);
  for (double x : v) s << " " << x;
  return s.str();
}

TEST(CieSpaces, CalRgbAgainstReference) {
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
  struct Params {
    std::vector<double> white, black, gamma, matrix;
  };
  const std::vector<double> identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const Params params[] = {
      {{1, 1, 1}, {0, 0, 0}, {1, 1, 1}, identity},
      {{0.9505, 1, 1.089}, {0, 0, 0}, {2.2, 2.2, 2.2},
       {0.4124, 0.2126, 0.0193, 0.3576, 0.7152, 0.1192, 0.1805, 0.0722, 0.9505}},
      {{0.9642, 1, 0.8249}, {0, 0, 0}, {1.8, 1.8, 1.8},
       {0.4497, 0.2446, 0.0252, 0.3163, 0.672, 0.1412, 0.1845, 0.0833, 0.9227}},
      {{0.9505, 1, 1.089}, {0.05, 0.08, 0.1}, {2.2, 1.8, 1.0},
       {0.5767, 0.2973, 0.027, 0.1856, 0.6273, 0.0707, 0.1882, 0.0753, 0.9911}},
  };
  std::mt19937 rng(9);
  std::vector<std::pair<std::shared_ptr<ColorSpace>, ColorValue>> cases;
  std::string lines;
  for (const Params& p : params) {
    const std::string dict = "[/CalRGB << /WhitePoint [" + numbers(p.white) + "] /BlackPoint [" + numbers(p.black) +
                             "] /Gamma [" + numbers(p.gamma) + "] /Matrix [" + numbers(p.matrix) + "] >>]";
    // Shared ownership lets the 300 cases of a parameter set refer to one space, which stays alive
    // until distances has run.
    std::shared_ptr<ColorSpace> s(makeSpace(dict).release());
    ASSERT_NE(s, nullptr) << dict;
    // The Fixed26 parameters the space read, so both sides start equal.
    auto* cal = static_cast<CalRgbSpace*>(s.get());
    std::vector<double> white = {cal->whiteX, 1, cal->whiteZ};
    std::vector<double> gamma;
    // Recovers the gamma from the table: entry 128 holds (128/255)^g, so the quotient of the
    // logarithms is g. For 2.2 the entry is about 0.2195.
    for (int c = 0; c < 3; ++c) gamma.push_back(std::log(cal->gammaTable[c][128]) / std::log(128 / 255.0));
    const std::string head = "calrgb" + numbers(white) + numbers(std::vector<double>(cal->blackPoint, cal->blackPoint + 3)) +
                             numbers(gamma) + numbers(std::vector<double>(cal->matrix, cal->matrix + 9));
    for (int i = 0; i < 300; ++i) {
      // The first eight colours are the corners of the RGB cube, with the bits of i choosing the
      // channels: i = 5 gives 255, 0, 255. The rest are random.
      const ColorValue v = i < 8 ? colour((i & 1) * 255, (i >> 1 & 1) * 255, (i >> 2 & 1) * 255)
                                 : colour(rng() % 256, rng() % 256, rng() % 256);
      cases.emplace_back(s, v);
      // Lines must be added in step with cases, because the results are matched by position alone.
      lines += head + numbers({double(v.c[0]), double(v.c[1]), double(v.c[2])}) + "\n";
    }
  }
  const Distances d = distances(cases, reference(lines));
  EXPECT_LE(d.worst, 2);
  RecordProperty("worst", std::to_string(d.worst));
}

TEST(CieSpaces, LabAgainstReference) {
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
  const std::vector<std::vector<double>> whites = {{1, 1, 1}, {0.9642, 1, 0.8249}, {0.9505, 1, 1.089}};
  std::mt19937 rng(5);
  std::vector<std::pair<std::shared_ptr<ColorSpace>, ColorValue>> cases;
  std::string lines;
  for (const auto& w : whites) {
    std::shared_ptr<ColorSpace> s(makeSpace("[/Lab << /WhitePoint [" + numbers(w) + "] >>]").release());
    ASSERT_NE(s, nullptr);
    auto* lab = static_cast<LabSpace*>(s.get());
    std::vector<double> white;
    // The reference is given the white point as the space rounded it, so that rounding does not
    // count as a conversion error.
    for (Fixed26 x : lab->whitePoint) white.push_back(static_cast<double>(x) / (1 << 26));
    for (int i = 0; i < 500; ++i) {
      // The cast to int must come before the subtraction: rng() is unsigned, and values below 100
      // would wrap round instead of going negative.
      ColorValue v = colour(rng() % 101, static_cast<int>(rng() % 201) - 100, static_cast<int>(rng() % 201) - 100);
      if (i == 0) v = colour(100, 0, 0);
      if (i == 1) v = colour(0, 0, 0);
      if (i == 2) v = colour(50, 0, 0);
      cases.emplace_back(s, v);
      lines += "lab" + numbers(white) + numbers({double(v.c[0]), double(v.c[1]), double(v.c[2])}) + "\n";
    }
  }
  const Distances d = distances(cases, reference(lines));
  // The integer pipeline truncates at 12 fraction bits, and the square-root
  // output curve magnifies that near black: a channel whose true value is
  // under 10 can come out several levels dark. Lit channels stay close.
  EXPECT_LE(d.worstLit, 2.5);
  // Whole-number form of "at least 97 percent". The 3 white points with 500 colours and 3 channels
  // make 4500 channels, of which 4365 must lie within two levels.
  EXPECT_GE(d.withinTwo * 100, d.channels * 97);
  // The overall worst distance is only recorded here, not bounded, because dark channels may lie
  // further off.
  RecordProperty("worst", std::to_string(d.worst));
  RecordProperty("worstLit", std::to_string(d.worstLit));
  RecordProperty("withinTwoPercent", std::to_string(100.0 * d.withinTwo / d.channels));
}

}  // namespace
