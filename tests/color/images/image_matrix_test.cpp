// Decoded pixels of generated images (every depth and colour space, Decode
// arrays, colour keys, inline filter chains, stencils, soft masks, JPEG 2000
// with and without alpha) against the pixels the fixture script computes
// from the same samples; the same decodes through readers that hand out
// random short pieces; the gray decode against the colour decode's
// luminance; the palette path against the colour path.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/mem.h"
#include "color/color_space.h"
#include "color/images/pdf_image.h"
#include "color/spaces/device_spaces.h"
#include "color_test_support.h"
#include "document/file/pdf_document.h"
#include "image_test_support.h"
#include "test_support.h"

using namespace vex;

namespace {

struct Case {
  std::string name, kind;
  int32_t objNum = 0, width = 0, height = 0;
  std::vector<std::vector<std::string>> rows;  // image row 0 first
};

std::vector<Case> loadCases() {
  std::ifstream in(testsupport::fixturePath("images/image_matrix_expected.txt"));
  std::vector<Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    if (line.rfind("case ", 0) == 0) {
      Case c;
      std::string tag;
      words >> tag >> c.name >> c.objNum >> c.kind >> c.width >> c.height;
      cases.push_back(c);
      continue;
    }
    std::vector<std::string> row;
    for (std::string t; words >> t;) row.push_back(t);
    cases.back().rows.push_back(row);
  }
  return cases;
}

class ImageMatrix : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(testsupport::readFile(testsupport::fixturePath("images/image_matrix.pdf"), bytes));
    file_ = new TestDoc(std::string(bytes.begin(), bytes.end()));
    cases_ = new std::vector<Case>(loadCases());
    ASSERT_GT(cases_->size(), 40u);
  }
  static void TearDownTestSuite() {
    delete file_;
    delete cases_;
  }
  static PdfDocument* doc() { return file_->doc(); }

  // The image of a case, loaded (inline cases parsed from their dictionary
  // and raw data, which *inlineData keeps).
  static std::unique_ptr<PdfImage> loaded(const Case& c, MemBlock<uint8_t>* inlineData) {
    auto image = imageOfObject(doc(), c.objNum);
    if (c.kind != "inline") {
      loadImage(image.get());
      return image;
    }
    const PdfStream* s = image->value.stream;
    PdfDict dict;
    EXPECT_TRUE(copyDict(&dict, &s->dict));
    dictRemove(&dict, "Length");
    int32_t length = 0;
    inlineData->reset(doc()->readRawStream(s, &length));
    auto fresh = std::make_unique<PdfImage>();
    parseInlineImage(fresh.get(), &dict, inlineData->get(), length, nullptr);
    return fresh;
  }

  // The colour space a case's component tokens convert through.
  static std::unique_ptr<ColorSpace> spaceOf(const Case& c) {
    // Four JPEG 2000 components are CMYK whatever the dictionary says.
    if (c.kind == "jpx4") return std::make_unique<DeviceCmykSpace>();
    auto image = imageOfObject(doc(), c.objNum);
    const PdfDict* dict = &image->value.stream->dict;
    const PdfObject* cs = dictFind(dict, "ColorSpace");
    if (cs == nullptr) cs = dictFind(dict, "CS");
    return std::unique_ptr<ColorSpace>(cs != nullptr ? createColorSpace(cs, doc()) : nullptr);
  }

  static uint32_t expectedWord(const std::string& t, const ColorSpace* space) {
    if (t[0] == 'W') return static_cast<uint32_t>(std::stoul(t.substr(1), nullptr, 16));
    // "C" components "/" alpha, through the colour space.
    ColorValue v;
    const size_t slash = t.find('/');
    std::istringstream parts(t.substr(1, slash - 1));
    std::string item;
    for (int k = 0; std::getline(parts, item, ',') && k < kMaxColorComponents; ++k) v.c[k] = std::stoi(item);
    const uint32_t alpha = static_cast<uint32_t>(std::stoi(t.substr(slash + 1)));
    return (bgraOf(*space, v) & 0xFFFFFF) | alpha << 24;
  }

  static bool isColour(const Case& c) { return c.kind == "color" || c.kind == "inline" || c.kind.rfind("jpx", 0) == 0; }

  static TestDoc* file_;
  static std::vector<Case>* cases_;
};

TestDoc* ImageMatrix::file_ = nullptr;
std::vector<Case>* ImageMatrix::cases_ = nullptr;

// Soft masks averaged over blocks hold the rounded block means of the
// reference samples; a mask kept with coarser blocks than asked for is read
// again from its stream, one with finer blocks is served as it is.
TEST_F(ImageMatrix, ReducedSoftMasksAverageBlocks) {
  int32_t tried = 0;
  for (const Case& c : *cases_) {
    if (c.kind != "smask") continue;
    SCOPED_TRACE(c.name);
    MemBlock<uint8_t> data;
    auto image = loaded(c, &data);
    const std::pair<int32_t, int32_t> asks[] = {{2, 3}, {3, 2}, {c.width + 5, c.height}, {1, 1}, {2, 2}, {0, -4}};
    for (auto [askX, askY] : asks) {
      Raster8* mask = decodeSoftMaskReduced(image.get(), askX, askY);
      ASSERT_NE(mask, nullptr);
      const int32_t rx = image->maskReduceX, ry = image->maskReduceY;
      EXPECT_LE(rx, askX < 1 ? 1 : askX);
      EXPECT_LE(ry, askY < 1 ? 1 : askY);
      ASSERT_EQ(mask->width, (c.width + rx - 1) / rx);
      ASSERT_EQ(mask->height, (c.height + ry - 1) / ry);
      for (int32_t by = 0; by < mask->height; ++by)
        for (int32_t bx = 0; bx < mask->width; ++bx) {
          int32_t sum = 0, n = 0;
          for (int32_t y = by * ry; y < c.height && y < (by + 1) * ry; ++y)
            for (int32_t x = bx * rx; x < c.width && x < (bx + 1) * rx; ++x, ++n) sum += std::stoi(c.rows[y][x].substr(1));
          ASSERT_EQ(mask->rowAt(mask->height - 1 - by)[bx], (sum + n / 2) / n) << askX << "x" << askY << " at " << bx << "," << by;
        }
    }
    ++tried;
  }
  EXPECT_GT(tried, 0);
  // A hand-made mask without a stream keeps its coarse decode.
  auto hand = handImage(4, 2, 8, new DeviceGraySpace(),
                        new GeneratedFilter(8, [](int64_t i) { return static_cast<uint8_t>(i * 30); }));
  Raster8* coarse = decodeSoftMaskReduced(hand.get(), 2, 2);
  ASSERT_NE(coarse, nullptr);
  EXPECT_EQ(coarse->width, 2);
  EXPECT_EQ(coarse->rowAt(0)[0], (0 + 30 + 120 + 150 + 2) / 4);
  EXPECT_EQ(decodeSoftMask(hand.get()), coarse);
}

TEST_F(ImageMatrix, DecodedPixelsEqualReference) {
  for (const Case& c : *cases_) {
    SCOPED_TRACE(c.name);
    MemBlock<uint8_t> data;
    auto image = loaded(c, &data);
    ASSERT_TRUE(image->isReady());
    if (c.kind == "stencil" || c.kind == "smask") {
      Raster8* mask = c.kind == "stencil" ? decodeStencilMask(image.get()) : decodeSoftMask(image.get());
      ASSERT_NE(mask, nullptr);
      ASSERT_EQ(mask->width, c.width);
      ASSERT_EQ(mask->height, c.height);
      for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x)
          ASSERT_EQ(mask->rowAt(c.height - 1 - y)[x], std::stoi(c.rows[y][x].substr(1))) << x << "," << y;
      EXPECT_EQ(decodeSoftMask(image.get()) == mask || c.kind == "stencil", true);
      continue;
    }
    if (c.kind.rfind("jpx", 0) == 0) {
      // The data's component count and alpha decide, not the dictionary.
      ASSERT_NE(image->colorSpace, nullptr);
      EXPECT_EQ(image->colorSpace->componentCount, c.kind[3] - '0');
      EXPECT_EQ((image->flags & JPX_ALPHA) != 0, c.kind.size() == 5);
      EXPECT_EQ(image->bitsPerComponent, 8);
      if (c.kind == "jpx4") {
        EXPECT_EQ(image->colorSpace->kind, CS_DEVICE_CMYK);
      }
    }
    const std::unique_ptr<ColorSpace> space = spaceOf(c);
    Raster32* bitmap = decodeImage(image.get());
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->width, c.width);
    ASSERT_EQ(bitmap->height, c.height);
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x)
        ASSERT_EQ(pixelWord(bitmap, x, c.height - 1 - y), expectedWord(c.rows[y][x], space.get()))
            << std::hex << "pixel " << std::dec << x << "," << y << " " << c.rows[y][x];
    // Decoded once: a second call hands out the same bitmap.
    EXPECT_EQ(decodeImage(image.get()), bitmap);
  }
}

TEST_F(ImageMatrix, ShortReadsGiveIdenticalOutput) {
  for (const Case& c : *cases_) {
    if (c.kind.rfind("jpx", 0) == 0) continue;  // JPEG 2000 alpha needs the codec's own reader
    SCOPED_TRACE(c.name);
    for (uint32_t seed = 1; seed <= 3; ++seed) {
      MemBlock<uint8_t> d1, d2;
      auto whole = loaded(c, &d1);
      auto pieces = loaded(c, &d2);
      pieces->reader = std::make_unique<ShortReadFilter>(std::move(pieces->reader), seed);
      const Raster* a;
      const Raster* b;
      if (c.kind == "stencil") {
        a = decodeStencilMask(whole.get());
        b = decodeStencilMask(pieces.get());
      } else if (c.kind == "smask") {
        a = decodeSoftMask(whole.get());
        b = decodeSoftMask(pieces.get());
      } else {
        a = decodeImage(whole.get());
        b = decodeImage(pieces.get());
      }
      ASSERT_NE(a, nullptr);
      ASSERT_NE(b, nullptr);
      for (int32_t y = 0; y < a->height; ++y)
        ASSERT_EQ(std::memcmp(a->rowAt(y), b->rowAt(y), static_cast<size_t>(a->rowBytes())), 0) << "row " << y;
    }
  }
}

// CMYK has a gray rule of its own (not the luminance of its RGB), so CMYK
// images are left out.
TEST_F(ImageMatrix, GrayIsLuminanceOfColour) {
  int compared = 0;
  for (const Case& c : *cases_) {
    if (!isColour(c) || c.name.find("CMYK") != std::string::npos || c.kind == "jpx4") continue;
    SCOPED_TRACE(c.name);
    MemBlock<uint8_t> d1, d2;
    auto colourImage = loaded(c, &d1);
    auto grayImage = loaded(c, &d2);
    Raster32* colour = decodeImage(colourImage.get());
    Raster16* gray = decodeImageGray(grayImage.get());
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(gray, nullptr);
    ASSERT_EQ(gray->width, colour->width);
    ASSERT_EQ(gray->height, colour->height);
    for (int32_t y = 0; y < gray->height; ++y) {
      for (int32_t x = 0; x < gray->width; ++x) {
        const uint32_t w = pixelWord(colour, x, y);
        const uint8_t* g = gray->rowAt(y) + 2 * x;
        // The same alpha: 0 for colour-keyed samples, JPEG 2000 data's own
        // alpha, else opaque.
        EXPECT_EQ(g[1], w >> 24) << x << "," << y;
        if ((w >> 24) == 0) continue;
        const int lum = static_cast<int>((306 * ((w >> 16) & 255) + 601 * ((w >> 8) & 255) + 117 * (w & 255)) >> 10);
        ASSERT_NEAR(g[0], lum, 1) << x << "," << y;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 1000);
}

TEST_F(ImageMatrix, PalettePathMatchesColourPath) {
  int cases = 0;
  for (const Case& c : *cases_) {
    if (c.kind != "color" && c.kind != "inline") continue;
    MemBlock<uint8_t> d1, d2;
    auto paletted = loaded(c, &d1);
    auto coloured = loaded(c, &d2);
    if ((paletted->flags & HAS_MASK) != 0) continue;  // colour keys are not applied on this path
    uint8_t palette[1024];
    Raster8* indices = buildImagePalette(paletted.get(), palette);
    const bool expected = paletted->colorSpace != nullptr && paletted->colorSpace->componentCount == 1 &&
                          (paletted->bitsPerComponent == 1 ||
                           (paletted->bitsPerComponent == 8 && paletted->colorSpace->kind == CS_DEVICE_GRAY));
    SCOPED_TRACE(c.name);
    ASSERT_EQ(indices != nullptr, expected);
    if (indices == nullptr) continue;
    ++cases;
    Raster32* bitmap = decodeImage(coloured.get());
    ASSERT_NE(bitmap, nullptr);
    for (int32_t y = 0; y < bitmap->height; ++y)
      for (int32_t x = 0; x < bitmap->width; ++x) {
        const uint8_t* e = palette + 4 * indices->rowAt(y)[x];
        const uint32_t w = static_cast<uint32_t>(e[0]) | e[1] << 8 | e[2] << 16 | static_cast<uint32_t>(e[3]) << 24;
        ASSERT_EQ(w, pixelWord(bitmap, x, y)) << x << "," << y;
      }
    // Later calls hand out the same raster and entries.
    uint8_t again[1024];
    EXPECT_EQ(buildImagePalette(paletted.get(), again), indices);
    EXPECT_EQ(std::memcmp(again, palette, sizeof palette), 0);
  }
  EXPECT_GE(cases, 5);
}

}  // namespace
