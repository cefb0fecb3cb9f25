// Separation and DeviceN colours with calculator tint transforms against
// Ghostscript: a page of filled squares, one row per colour space, rendered
// by gs; each square's pixel is compared with the space's conversion of the
// same operands, within 1 level.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "color/color_space.h"
#include "color_test_support.h"
#include "test_support.h"

using namespace vex;
using namespace vex::testsupport;

namespace {

struct SpaceCase {
  std::string array;     // the colour space, its function as object 20 + row
  std::string function;  // dictionary entries and program
  std::string program;
  int components;
};

const SpaceCase kSpaces[] = {
    // A Separation tint enters as t / 256, so transforms here rise no faster
    // than the tint: a steeper one differs from t / 255 by its slope.
    {"[/Separation /Spot /DeviceRGB %d 0 R]", "/Domain [0 1] /Range [0 1 0 1 0 1]",
     "{ dup 0.5 mul exch dup 0.8 mul 0.1 add exch 1 exch sub }", 1},
    {"[/Separation /Ink /DeviceGray %d 0 R]", "/Domain [0 1] /Range [0 1]", "{ 1 exch sub }", 1},
    {"[/DeviceN [/A /B] /DeviceRGB %d 0 R]", "/Domain [0 1 0 1] /Range [0 1 0 1 0 1]", "{ 2 copy mul }", 2},
    {"[/DeviceN [/A] /DeviceRGB %d 0 R]", "/Domain [0 1] /Range [0 1 0 1 0 1]", "{ dup dup mul dup 2 index mul }", 1},
    {"[/DeviceN [/A /B /C] /DeviceRGB %d 0 R]", "/Domain [0 1 0 1 0 1] /Range [0 1 0 1 0 1]",
     "{ 3 1 roll dup 0.5 gt { 1 exch sub } { 0.5 add } ifelse }", 3},
    // C, M, Y, K to R, G, B: each (1 - ink) (1 - K).
    {"[/DeviceN [/C /M /Y /K] /DeviceRGB %d 0 R]", "/Domain [0 1 0 1 0 1 0 1] /Range [0 1 0 1 0 1]",
     "{ 4 1 roll 1 exch sub 3 index 1 exch sub mul 3 1 roll 1 exch sub 3 index 1 exch sub mul 3 1 roll "
     "1 exch sub 3 index 1 exch sub mul 4 -1 roll pop 3 1 roll }",
     4},
    {"[/DeviceN [/A /B /C /D /E] /DeviceGray %d 0 R]", "/Domain [0 1 0 1 0 1 0 1 0 1] /Range [0 1]",
     "{ add add add add 5 div }", 5},
};

constexpr int kColumns = 12;
constexpr int kCell = 10;

// The component the content interpreter makes of an operand: 0-255 scale,
// rounded to the nearest level.
int32_t operandComponent(const std::string& text) {
  PdfValue v = parseValue(text);
  const Fixed26 f = v->kind == KIND_INT ? fixedFromInt(v->intValue) : v->real;
  if (f >= FIXED26_ONE) return 255;
  if (f <= 0) return 0;
  return static_cast<int32_t>((f * 255 + FIXED26_HALF) >> 26);
}

TEST(TintAgainstGhostscript, SeparationAndDeviceN) {
  if (!haveTool("gs")) GTEST_SKIP() << "ghostscript not installed";
  const int rows = static_cast<int>(std::size(kSpaces));
  std::map<int, std::string> objects;
  std::string colorSpaces, content;
  std::mt19937 rng(31);
  std::vector<std::vector<std::vector<std::string>>> operands(rows);
  for (int r = 0; r < rows; ++r) {
    const SpaceCase& s = kSpaces[r];
    char array[200];
    std::snprintf(array, sizeof array, s.array.c_str(), 20 + r);
    objects[10 + r] = array;
    objects[20 + r] = streamBody("/FunctionType 4 " + s.function, s.program);
    colorSpaces += " /CS" + std::to_string(r) + " " + std::to_string(10 + r) + " 0 R";
    for (int c = 0; c < kColumns; ++c) {
      std::vector<std::string> ops;
      for (int k = 0; k < s.components; ++k) {
        char buf[16];
        const int level = c == 0 ? 0 : c == 1 ? 1000 : static_cast<int>(rng() % 1001);
        std::snprintf(buf, sizeof buf, "%.3f", level / 1000.0);
        ops.push_back(buf);
      }
      content += "/CS" + std::to_string(r) + " cs";
      for (const std::string& o : ops) content += " " + o;
      content += " scn " + std::to_string(c * kCell) + " " + std::to_string(r * kCell) + " " +
                 std::to_string(kCell) + " " + std::to_string(kCell) + " re f\n";
      operands[r].push_back(ops);
    }
  }
  const int width = kColumns * kCell, height = rows * kCell;
  objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
  objects[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " + std::to_string(height) +
               "] /Contents 4 0 R /Resources << /ColorSpace <<" + colorSpaces + " >> >> >>";
  objects[4] = streamBody("", content);
  const std::string pdf = scratchDir() + "/tints.pdf", ppm = scratchDir() + "/tints.ppm";
  ASSERT_TRUE(writeFile(pdf, pdfFileText(objects)));
  ASSERT_EQ(runCommand("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ppmraw -r72 -o " + shellQuote(ppm) + " " +
                       shellQuote(pdf)),
            0);
  std::vector<uint8_t> image;
  ASSERT_TRUE(readFile(ppm, image));
  // P6, width, height and 255, with comment lines between them.
  size_t at = 2;
  int fields[3] = {0, 0, 0};
  for (int& field : fields) {
    while (at < image.size() && (std::isspace(image[at]) || image[at] == '#')) {
      if (image[at] == '#') {
        while (at < image.size() && image[at] != '\n') ++at;
      } else {
        ++at;
      }
    }
    while (at < image.size() && std::isdigit(image[at])) field = field * 10 + (image[at++] - '0');
  }
  ++at;
  ASSERT_EQ(fields[0], width);
  ASSERT_EQ(fields[1], height);
  ASSERT_EQ(image.size(), at + static_cast<size_t>(width) * height * 3);
  const uint8_t* pixels = image.data() + at;

  TestDoc t(objects);
  int worst = 0, compared = 0;
  for (int r = 0; r < rows; ++r) {
    auto space = makeSpace(std::to_string(10 + r) + " 0 R", t.doc());
    ASSERT_NE(space, nullptr) << r;
    for (int c = 0; c < kColumns; ++c) {
      ColorValue v;
      for (size_t k = 0; k < operands[r][c].size(); ++k) v.c[k] = operandComponent(operands[r][c][k]);
      uint8_t ours[4];
      space->toBgra(v, ours);
      const int x = c * kCell + kCell / 2, y = height - 1 - (r * kCell + kCell / 2);
      const uint8_t* gs = pixels + (static_cast<size_t>(y) * width + x) * 3;
      for (int ch = 0; ch < 3; ++ch) {
        const int d = std::abs(ours[2 - ch] - gs[ch]);
        worst = std::max(worst, d);
        EXPECT_LE(d, 1) << "space " << r << " column " << c << " channel " << ch;
      }
      ++compared;
    }
  }
  EXPECT_EQ(compared, rows * kColumns);
  RecordProperty("worst", worst);
}

}  // namespace
