// vexdoc render's annotation switches on a page with a gray band, a Link
// with an action, a Link without one and a red Square appearance (fixture by
// tests/fixtures/annots/make_links.py): no tint by default, --tint paints the
// link with an action only, --no-annots leaves the page content alone, a bad
// colour word is refused; --annot-font takes a registered face only.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"

namespace vex {
namespace {

using namespace testsupport;

// The PNGs vexdoc writes: 8-bit RGB, rows without filters.
struct Rgb {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;  // R, G, B

  const uint8_t* at(int32_t x, int32_t y) const { return &pixels[(size_t(y) * width + x) * 3]; }
};

uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

bool readRgbPng(const std::string& path, Rgb* out) {
  std::vector<uint8_t> file;
  if (!readFile(path, file) || file.size() < 8) return false;
  std::vector<uint8_t> idat;
  int colorType = -1, depth = 0;
  for (size_t p = 8; p + 12 <= file.size();) {
    const uint32_t n = be32(&file[p]);
    if (p + 12 + n > file.size()) return false;
    const std::string type(reinterpret_cast<const char*>(&file[p + 4]), 4);
    const uint8_t* d = &file[p + 8];
    if (type == "IHDR" && n >= 13) {
      out->width = int32_t(be32(d));
      out->height = int32_t(be32(d + 4));
      depth = d[8];
      colorType = d[9];
    } else if (type == "IDAT") {
      idat.insert(idat.end(), d, d + n);
    }
    p += 12 + n;
  }
  if (colorType != 2 || depth != 8 || out->width <= 0 || out->height <= 0) return false;
  const size_t stride = size_t(out->width) * 3 + 1;
  std::vector<uint8_t> raw(stride * out->height);
  uLongf size = raw.size();
  if (uncompress(raw.data(), &size, idat.data(), idat.size()) != Z_OK || size != raw.size()) return false;
  out->pixels.clear();
  for (int32_t y = 0; y < out->height; ++y) {
    if (raw[y * stride] != 0) return false;
    out->pixels.insert(out->pixels.end(), raw.begin() + y * stride + 1, raw.begin() + (y + 1) * stride);
  }
  return true;
}

class RenderFlags : public ::testing::Test {
 protected:
  void SetUp() override {
    if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
  }
  int render(const std::string& options, Rgb* picture) {
    const std::string png = scratchDir() + "/flags.png";
    std::remove(png.c_str());
    const int status = runCommand(shellQuote(vexdocTool()) + " render " + shellQuote(fixturePath("annots/links.pdf")) +
                                  " " + options + " --out " + shellQuote(png) + " 2>/dev/null");
    if (status == 0 && picture != nullptr) {
      EXPECT_TRUE(readRgbPng(png, picture));
    }
    return status;
  }
};

// Pixel centres of the page at 72 dpi (y down): the Link with an action, the
// Link without, the Square and the band.
constexpr int32_t kLink[2] = {50, 150}, kBareLink[2] = {150, 150}, kSquare[2] = {150, 50}, kBand[2] = {10, 100};

std::vector<int> rgbAt(const Rgb& p, const int32_t xy[2]) {
  const uint8_t* c = p.at(xy[0], xy[1]);
  return {c[0], c[1], c[2]};
}

bool near(const std::vector<int>& a, const std::vector<int>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (std::abs(a[i] - b[i]) > 2) return false;
  return a.size() == b.size();
}

TEST_F(RenderFlags, TintAndNoAnnots) {
  const std::vector<int> white = {255, 255, 255}, red = {255, 0, 0}, blue = {0, 0, 255}, band = {128, 128, 128};
  Rgb plain, tinted, bare, half;
  ASSERT_EQ(render("", &plain), 0);
  ASSERT_EQ(plain.width, 200);
  EXPECT_EQ(rgbAt(plain, kLink), white);
  EXPECT_EQ(rgbAt(plain, kBareLink), white);
  EXPECT_EQ(rgbAt(plain, kSquare), red);
  EXPECT_TRUE(near(rgbAt(plain, kBand), band));

  ASSERT_EQ(render("--tint FF0000FF", &tinted), 0);
  EXPECT_EQ(rgbAt(tinted, kLink), blue);
  EXPECT_EQ(rgbAt(tinted, kBareLink), white);
  EXPECT_EQ(rgbAt(tinted, kSquare), red);
  ASSERT_EQ(render("--tint 800000ff", &half), 0);
  const std::vector<int> mixed = rgbAt(half, kLink);
  EXPECT_NEAR(mixed[0], 127, 2);
  EXPECT_NEAR(mixed[2], 255, 1);

  ASSERT_EQ(render("--no-annots --tint FF0000FF", &bare), 0);
  EXPECT_EQ(rgbAt(bare, kLink), white);
  EXPECT_EQ(rgbAt(bare, kSquare), white);
  EXPECT_TRUE(near(rgbAt(bare, kBand), band));

  for (const char* bad : {"--tint FF0000F", "--tint FF0000FFF", "--tint GG0000FF", "--tint"})
    EXPECT_NE(render(bad, nullptr), 0) << bad;
}

TEST_F(RenderFlags, AnnotFontMustBeARegisteredFace) {
  std::vector<uint8_t> font;
  if (!readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", font)) GTEST_SKIP() << "DejaVu Sans not installed";
  EXPECT_EQ(render("--annot-font 'DejaVu Sans'", nullptr), 0);
  EXPECT_NE(render("--annot-font 'No Such Face 123'", nullptr), 0);
  EXPECT_NE(render("--annot-font", nullptr), 0);
}

}  // namespace
}  // namespace vex
