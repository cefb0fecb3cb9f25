// The CMYK table: file size checks, use counting per holder, the grid
// layout, agreement with the formula it can be built from and with transicc
// over the table the build makes from an ICC profile.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "color/color_space.h"
#include "color/spaces/cmyk_table.h"
#include "color/spaces/device_spaces.h"
#include "color_test_support.h"
#include "test_support.h"

using namespace vex;
using namespace vex::testsupport;

namespace {

const char* kProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// A table whose grid point (c, m, y, k) holds value(c, m, y, k) per channel.
template <typename Value>
std::string writeTable(const std::string& name, Value value, int64_t size = kCmykTableBytes) {
  std::vector<uint8_t> bytes;
  for (int c = 0; c < 17; ++c)
    for (int m = 0; m < 17; ++m)
      for (int y = 0; y < 17; ++y)
        for (int k = 0; k < 17; ++k)
          for (int ch = 0; ch < 3; ++ch) {
            const uint16_t v = value(c, m, y, k, ch);
            bytes.push_back(static_cast<uint8_t>(v));
            bytes.push_back(static_cast<uint8_t>(v >> 8));
          }
  bytes.resize(static_cast<size_t>(size), 0);
  const std::string path = scratchDir() + "/" + name;
  EXPECT_TRUE(writeFile(path, bytes.data(), bytes.size()));
  return path;
}

// Component value a grid point stands for.
int level(int i) { return i == 0 ? 0 : 16 * i - 1; }

struct TableReleased : ::testing::Test {
  void TearDown() override {
    while (cmykTableUses() > 0) releaseCmykTable();
  }
};

using CmykTable = TableReleased;

TEST_F(CmykTable, FilesOfAnyOtherSizeAreRefused) {
  auto zero = [](int, int, int, int, int) { return uint16_t(0); };
  for (int64_t size : {kCmykTableBytes - 1, kCmykTableBytes + 1, int64_t(0)}) {
    const std::string path = writeTable("size" + std::to_string(size), zero, size);
    EXPECT_EQ(loadCmykTable(path.c_str()), Status::failed) << size;
    EXPECT_FALSE(cmykTableLoaded());
    EXPECT_EQ(currentDeviceCmyk()->kind, CS_DEVICE_CMYK);
  }
  EXPECT_EQ(loadCmykTable(nullptr), Status::failed);
  EXPECT_EQ(loadCmykTable((scratchDir() + "/missing").c_str()), Status::failed);
  EXPECT_EQ(cmykTableUses(), 0);
}

TEST_F(CmykTable, UsesAreCountedAndReleased) {
  const std::string path = writeTable("zero", [](int, int, int, int, int) { return uint16_t(0); });
  ASSERT_EQ(loadCmykTable(path.c_str()), Status::ok);
  ASSERT_EQ(loadCmykTable("/no/other/file/is/read"), Status::ok);
  EXPECT_EQ(cmykTableUses(), 2);
  EXPECT_EQ(currentDeviceCmyk()->kind, CS_DEVICE_CMYK_TABLE);
  releaseCmykTable();
  EXPECT_TRUE(cmykTableLoaded());
  EXPECT_EQ(currentDeviceCmyk()->kind, CS_DEVICE_CMYK_TABLE);
  releaseCmykTable();
  EXPECT_FALSE(cmykTableLoaded());
  EXPECT_EQ(currentDeviceCmyk()->kind, CS_DEVICE_CMYK);
  releaseCmykTable();  // none held: nothing
  EXPECT_EQ(cmykTableUses(), 0);
}

TEST_F(CmykTable, HoldersGiveBackOnlyTheUsesTheyTook) {
  const std::string path = writeTable("zero", [](int, int, int, int, int) { return uint16_t(0); });
  // A document's registry copied before the table was set takes no use...
  auto early = std::make_unique<CmykTableUse>();
  early->takeIfLoaded();
  EXPECT_EQ(early->count(), 0);
  CmykTableUse setting;
  ASSERT_EQ(setting.load(path.c_str()), Status::ok);
  auto late = std::make_unique<CmykTableUse>();
  late->takeIfLoaded();
  EXPECT_EQ(late->count(), 1);
  EXPECT_EQ(cmykTableUses(), 2);
  // ...so closing it cannot free the table under the others.
  early.reset();
  EXPECT_EQ(cmykTableUses(), 2);
  late.reset();
  EXPECT_EQ(cmykTableUses(), 1);
  EXPECT_TRUE(cmykTableLoaded());
  setting.releaseAll();
  EXPECT_FALSE(cmykTableLoaded());
  // A holder counts every use it took.
  ASSERT_EQ(setting.load(path.c_str()), Status::ok);
  ASSERT_EQ(setting.load(nullptr), Status::ok);
  EXPECT_EQ(setting.count(), 2);
  setting.releaseAll();
  EXPECT_EQ(cmykTableUses(), 0);
  EXPECT_EQ(setting.load(nullptr), Status::failed);
  EXPECT_EQ(setting.count(), 0);
}

TEST_F(CmykTable, GridLayoutAndInterpolation) {
  // Channel values that tell every point and channel apart.
  auto value = [](int c, int m, int y, int k, int ch) {
    return static_cast<uint16_t>((c * 3000 + m * 700 + y * 150 + k * 30 + ch * 7) % 65536);
  };
  const std::string path = writeTable("layout", value);
  ASSERT_EQ(loadCmykTable(path.c_str()), Status::ok);
  uint8_t out[4];
  // 255 everywhere lies exactly on point (16, 16, 16, 16).
  ASSERT_TRUE(cmykTableLookup(255, 255, 255, 255, out));
  EXPECT_EQ(out[2], value(16, 16, 16, 16, 0) >> 8);
  EXPECT_EQ(out[1], value(16, 16, 16, 16, 1) >> 8);
  EXPECT_EQ(out[0], value(16, 16, 16, 16, 2) >> 8);
  EXPECT_EQ(out[3], 255);
  // Every grid point of the form 16i - 1 reads its own value.
  for (int i = 1; i <= 16; i += 5) {
    ASSERT_TRUE(cmykTableLookup(level(i), level(16 - i), level(i / 2), level(3), out));
    EXPECT_EQ(out[2], value(i, 16 - i, i / 2, 3, 0) >> 8) << i;
  }
  // 0 everywhere: a sixteenth along the diagonal from point 0 to point 1.
  ASSERT_TRUE(cmykTableLookup(0, 0, 0, 0, out));
  for (int ch = 0; ch < 3; ++ch) {
    const int v0 = value(0, 0, 0, 0, ch), v1 = value(1, 1, 1, 1, ch);
    EXPECT_EQ(out[2 - ch], (v0 + (v1 - v0) / 16) >> 8) << ch;
  }
  // Outside the grid nothing is written (-1 still lies on point 0).
  out[0] = out[1] = out[2] = out[3] = 7;
  EXPECT_FALSE(cmykTableLookup(-2, 0, 0, 0, out));
  EXPECT_FALSE(cmykTableLookup(300, 0, 0, 0, out));
  EXPECT_FALSE(cmykTableLookup(INT32_MIN, INT32_MAX, 0, 0, out));
  EXPECT_EQ(out[0], 7);
  // Just past 255 on every axis stays inside the padded block.
  EXPECT_TRUE(cmykTableLookup(256, 256, 256, 256, out));
}

TEST_F(CmykTable, TableBuiltFromTheFormulaAgreesWithIt) {
  auto value = [](int c, int m, int y, int k, int ch) {
    uint8_t bgra[4];
    cmykToBgra(level(c), level(m), level(y), level(k), bgra);
    return static_cast<uint16_t>(bgra[2 - ch] * 257);
  };
  const std::string path = writeTable("formula", value);
  ASSERT_EQ(loadCmykTable(path.c_str()), Status::ok);
  std::unique_ptr<ColorSpace> table(newDeviceCmyk());
  ASSERT_EQ(table->kind, CS_DEVICE_CMYK_TABLE);
  const DeviceCmykSpace formula;
  std::mt19937 rng(17);
  int worst = 0, beyondTwo = 0;
  for (int i = 0; i < 10000; ++i) {
    ColorValue v;
    for (int j = 0; j < 4; ++j) v.c[j] = static_cast<int32_t>(rng() % 256);
    uint8_t a[4], b[4];
    table->toBgra(v, a);
    formula.toBgra(v, b);
    int d = 0;
    for (int ch = 0; ch < 3; ++ch) d = std::max(d, std::abs(a[ch] - b[ch]));
    worst = std::max(worst, d);
    beyondTwo += d > 2;
  }
  // The integer formula truncates each of its 16 corner weights, so it
  // wobbles by up to 5 levels around the smooth function its grid samples
  // describe: a few colours in 10^4 land 3 levels away.
  EXPECT_LE(worst, 3);
  EXPECT_LE(beyondTwo, 20);
  RecordProperty("worst", worst);
  RecordProperty("beyondTwo", beyondTwo);
  // Rows go through the same lookup.
  const uint8_t row[8] = {0, 0, 0, 0, 10, 200, 30, 40};
  uint32_t words[2];
  table->rowToBgra(words, row, 8);
  uint8_t single[4];
  ColorValue v;
  v.c[0] = 10, v.c[1] = 200, v.c[2] = 30, v.c[3] = 40;
  table->toBgra(v, single);
  EXPECT_EQ(words[1], bgraWord(single));
}

TEST_F(CmykTable, FactoryTakesTheClassInForceAndKeepsIt) {
  std::unique_ptr<ColorSpace> before(createColorSpace(parseValue("/CMYK").get(), nullptr));
  const std::string path = writeTable("grey", [](int, int, int, int, int) { return uint16_t(0x8080); });
  ASSERT_EQ(loadCmykTable(path.c_str()), Status::ok);
  std::unique_ptr<ColorSpace> after(createColorSpace(parseValue("/CMYK").get(), nullptr));
  TestDoc t({{1, streamBody("/N 4", "icc")}});
  std::unique_ptr<ColorSpace> icc(createColorSpace(parseValue("[/ICCBased 1 0 R]").get(), t.doc()));
  EXPECT_EQ(before->kind, CS_DEVICE_CMYK);
  EXPECT_EQ(after->kind, CS_DEVICE_CMYK_TABLE);
  ASSERT_NE(icc, nullptr);
  uint8_t out[4] = {0, 0, 0, 0};
  ColorValue v;
  icc->toBgra(v, out);
  EXPECT_EQ(out[0], 0x80);
  // After the last release a table-class object converts nothing.
  releaseCmykTable();
  out[0] = 1;
  after->toBgra(v, out);
  EXPECT_EQ(out[0], 1);
  uint32_t word = 5;
  const uint8_t row[4] = {1, 2, 3, 4};
  after->rowToBgra(&word, row, 4);
  EXPECT_EQ(word, 5u);
}

// transicc's sRGB values of CMYK colours (0-255 each), clipped to the gamut
// or not.
std::vector<std::array<double, 3>> transicc(const std::vector<std::array<int, 4>>& colours, bool clip) {
  std::ostringstream in;
  for (const auto& v : colours) in << v[0] / 2.55 << " " << v[1] / 2.55 << " " << v[2] / 2.55 << " " << v[3] / 2.55 << "\n";
  const std::string input = scratchDir() + "/cmyk.txt";
  EXPECT_TRUE(writeFile(input, in.str()));
  std::string out;
  EXPECT_EQ(runCommand("transicc -i" + shellQuote(kProfile) + " -o'*sRGB' -t1 -b -n" + (clip ? " -s" : "") + " < " +
                           shellQuote(input) + " 2>/dev/null",
                       &out),
            0);
  std::istringstream results(out);
  std::vector<std::array<double, 3>> rgb(colours.size());
  for (auto& r : rgb) results >> r[0] >> r[1] >> r[2];
  return rgb;
}

int distance(const ColorSpace& table, const std::array<int, 4>& v, const std::array<double, 3>& rgb) {
  ColorValue c;
  for (int j = 0; j < 4; ++j) c.c[j] = v[j];
  uint8_t bgra[4];
  table.toBgra(c, bgra);
  int d = 0;
  for (int ch = 0; ch < 3; ++ch) d = std::max(d, static_cast<int>(std::lround(std::abs(bgra[2 - ch] - rgb[ch]))));
  return d;
}

TEST_F(CmykTable, BuiltTableAgreesWithTransicc) {
  if (!haveTool("transicc")) GTEST_SKIP() << "transicc not installed";
  ASSERT_EQ(loadCmykTable((std::string(VEX_RESOURCE_DIR) + "/cmyk_table.bin").c_str()), Status::ok);
  std::unique_ptr<ColorSpace> table(newDeviceCmyk());
  // The file: grid points of a lattice through all four axes hold
  // transicc's values (point 0 stands for -1, which no colour reaches).
  std::vector<std::array<int, 4>> points;
  for (int c : {1, 4, 8, 12, 16})
    for (int m : {1, 4, 8, 12, 16})
      for (int y : {1, 4, 8, 12, 16})
        for (int k = 1; k <= 16; k += 3) points.push_back({level(c), level(m), level(y), level(k)});
  const auto exact = transicc(points, true);
  int worstPoint = 0;
  for (size_t i = 0; i < points.size(); ++i) worstPoint = std::max(worstPoint, distance(*table, points[i], exact[i]));
  EXPECT_LE(worstPoint, 1);
  // Random colours between grid points: the corners of the 16 ink
  // combinations first.
  std::mt19937 rng(4);
  std::vector<std::array<int, 4>> colours;
  for (int i = 0; i < 1000; ++i) {
    std::array<int, 4> v;
    for (int j = 0; j < 4; ++j) v[j] = i < 16 ? (i >> j & 1) * 255 : static_cast<int>(rng() % 256);
    colours.push_back(v);
  }
  const auto clipped = transicc(colours, true);
  // The 16 grid points around each colour, unclipped: a cell whose points
  // all lie inside the sRGB gamut holds no clipped value.
  std::vector<std::array<int, 4>> corners;
  for (const auto& v : colours) {
    for (int b = 0; b < 16; ++b) {
      std::array<int, 4> p;
      for (int j = 0; j < 4; ++j) p[j] = level(std::min(16, ((v[j] * 256 + 256) >> 12) + (b >> j & 1)));
      corners.push_back(p);
    }
  }
  const auto unclipped = transicc(corners, false);
  int worst = 0, withinThree = 0, inside = 0, worstInside = 0, insideWithinThree = 0;
  for (size_t i = 0; i < colours.size(); ++i) {
    const int d = distance(*table, colours[i], clipped[i]);
    worst = std::max(worst, d);
    withinThree += d <= 3;
    bool inGamut = true;
    for (size_t p = 16 * i; p < 16 * i + 16; ++p) {
      for (double x : unclipped[p]) inGamut = inGamut && x >= 0 && x <= 255;
    }
    if (!inGamut) continue;
    ++inside;
    worstInside = std::max(worstInside, d);
    insideWithinThree += d <= 3;
  }
  // Inside the gamut the table misses only where sRGB's encoding curve bends
  // (dark channels) more than 16 levels of ink follow: a level or two more.
  // Where a cell crosses the gamut edge its clipped points interpolate to
  // values the clipped colour does not have, up to ~20 levels in deep cyans.
  EXPECT_GE(inside, 500);
  EXPECT_LE(worstInside, 5);
  EXPECT_GE(insideWithinThree * 100, inside * 99);
  EXPECT_GE(withinThree, 960);
  RecordProperty("worstGridPoint", worstPoint);
  RecordProperty("worst", worst);
  RecordProperty("withinThreePerMille", withinThree);
  RecordProperty("insideGamutCells", inside);
  RecordProperty("worstInside", worstInside);
  RecordProperty("insideWithinThree", insideWithinThree);
}

}  // namespace
