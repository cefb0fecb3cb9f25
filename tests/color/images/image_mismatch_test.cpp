// Images whose entries disagree: ICCBased spaces whose N and Alternate
// differ decode by N (every decoder, within their rows); Mask images that
// are no stencils become soft masks, as the reference renderers draw them;
// an image of no size is loaded once and keeps what it owns. The fixtures
// are made by tests/fixtures/images/make_mismatch_fixtures.py.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "color/color_space.h"
#include "color/images/pdf_image.h"
#include "color/spaces/device_spaces.h"
#include "color_test_support.h"
#include "document/file/pdf_document.h"
#include "image_test_support.h"
#include "test_support.h"

using namespace vex;

namespace {

std::unique_ptr<TestDoc> openFixture(const char* name) {
  std::vector<uint8_t> bytes;
  if (!testsupport::readFile(testsupport::fixturePath(std::string("images/") + name), bytes)) return nullptr;
  return std::make_unique<TestDoc>(std::string(bytes.begin(), bytes.end()));
}

// The image whose /Name is name, not loaded; null when there is none.
std::unique_ptr<PdfImage> namedImage(PdfDocument* doc, const char* name) {
  for (int32_t n = 1; n < 200; ++n) {
    auto image = imageOfObject(doc, n);
    if (image->value.kind != KIND_STREAM || image->value.stream == nullptr) continue;
    const PdfObject* v = dictFind(&image->value.stream->dict, "Name");
    if (v != nullptr && v->kind == KIND_NAME && std::strcmp(v->name, name) == 0) return image;
  }
  return nullptr;
}

constexpr int32_t kWidth = 16, kHeight = 8;

// The stripes of the fixture: four samples each of red, green, blue and
// yellow.
uint32_t stripeWord(int32_t x) {
  static const uint32_t words[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
  return words[x * 4 / kWidth];
}

// Cyan, magenta, yellow and black.
ColorValue cmykStripe(int32_t x) {
  static const int32_t cmyk[4][4] = {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {0, 0, 0, 255}};
  const int32_t* c = cmyk[x * 4 / kWidth];
  return colour(c[0], c[1], c[2], c[3]);
}

uint32_t cmykStripeWord(int32_t x) {
  std::unique_ptr<ColorSpace> device(newDeviceCmyk());
  return bgraOf(*device, cmykStripe(x));
}

uint32_t rampWord(int32_t x) {
  const uint32_t g = static_cast<uint32_t>(x * 255 / (kWidth - 1));
  return 0xFF000000u | g << 16 | g << 8 | g;
}

struct IccCase {
  const char* name;
  uint32_t (*word)(int32_t x);  // null: the image has no colour space and draws nothing
};

const IccCase kIccCases[] = {
    {"Rgb8GrayAlt", stripeWord},           {"Gray8RgbAlt", rampWord},
    {"Cmyk8RgbAlt", cmykStripeWord},       {"Rgb4GrayAlt", stripeWord},
    {"IndexedOverRgbGrayAlt", stripeWord}, {"Rgb8IndexedAlt", stripeWord},
    {"NoN", nullptr},                      {"NoNRgbAlt", nullptr},
};

// Every row of the colour decode holds the samples as the device space of N
// converts them; the gray decode their gray; the fed rows the same words.
TEST(ImageMismatch, IccImagesDecodeByN) {
  auto file = openFixture("icc_mismatch.pdf");
  ASSERT_NE(file, nullptr);
  for (const IccCase& c : kIccCases) {
    SCOPED_TRACE(c.name);
    auto image = namedImage(file->doc(), c.name);
    ASSERT_NE(image, nullptr);
    loadImage(image.get());
    ASSERT_EQ(image->width, kWidth);
    ASSERT_EQ(image->height, kHeight);
    if (c.word == nullptr) {
      EXPECT_EQ(image->colorSpace, nullptr);
      EXPECT_EQ(decodeImage(image.get()), nullptr);
      continue;
    }
    ASSERT_NE(image->colorSpace, nullptr);
    const int32_t components = image->colorSpace->componentCount;
    EXPECT_EQ(image->colorSpace->bytesPerPixel(), components);
    Raster32* bitmap = decodeImage(image.get());
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->width, kWidth);
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) ASSERT_EQ(pixelWord(bitmap, x, y), c.word(x)) << x << ", " << y;

    auto gray = namedImage(file->doc(), c.name);
    loadImage(gray.get());
    Raster16* g = decodeImageGray(gray.get());
    ASSERT_NE(g, nullptr);
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint32_t w = c.word(x);
      std::unique_ptr<ColorSpace> cmyk(newDeviceCmyk());
      const uint8_t want = c.word == cmykStripeWord ? cmyk->toGray(cmykStripe(x))
                                                    : grayFromRgb(w >> 16 & 0xFF, w >> 8 & 0xFF, w & 0xFF);
      EXPECT_EQ(g->rowAt(0)[2 * x], want) << x;
      EXPECT_EQ(g->rowAt(0)[2 * x + 1], 255) << x;
    }

    auto fed = namedImage(file->doc(), c.name);
    loadImage(fed.get());
    std::unique_ptr<RowFeed> rows = openImageRowFeed(fed.get());
    ASSERT_NE(rows, nullptr);
    for (int32_t y = 0; y < kHeight; ++y) {
      std::vector<uint8_t> row(4 * kWidth);
      rows->nextRow(row.data());
      for (int32_t x = 0; x < kWidth; ++x) {
        uint32_t w;
        std::memcpy(&w, row.data() + 4 * x, 4);
        ASSERT_EQ(w, c.word(x)) << x << ", " << y;
      }
    }
  }
}

struct MaskCase {
  const char* name;
  bool stencil;
};

// A Mask image without ImageMask true is read as the soft mask (samples of
// opacity, 4 bits scaled: the right half painted), as pdftoppm and mutool
// draw it; with ImageMask true it stays the stencil (bit 0 painted: the
// left half).
TEST(ImageMismatch, MaskImagesThatAreNoStencilsAreSoftMasks) {
  auto file = openFixture("mask_images.pdf");
  ASSERT_NE(file, nullptr);
  const MaskCase cases[] = {
      {"GrayBits", false}, {"Bits", false}, {"Gray8", false}, {"Gray4", false}, {"Stencil", true}};
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = namedImage(file->doc(), c.name);
    ASSERT_NE(image, nullptr);
    loadImage(image.get());
    Raster8* mask = nullptr;
    if (c.stencil) {
      ASSERT_NE(image->maskImage, nullptr);
      EXPECT_EQ(image->softMaskImage, nullptr);
      EXPECT_TRUE(image->flags & HAS_MASK);
      mask = decodeStencilMask(image->maskImage.get());
    } else {
      EXPECT_EQ(image->maskImage, nullptr);
      ASSERT_NE(image->softMaskImage, nullptr);
      // Neither a stencil nor colour keys: the colour decode keys nothing out.
      EXPECT_EQ(image->flags & HAS_MASK, 0);
      mask = decodeSoftMask(image->softMaskImage.get());
    }
    ASSERT_NE(mask, nullptr);
    ASSERT_EQ(mask->width, kWidth);
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const bool right = x >= kWidth / 2;
        ASSERT_EQ(mask->rowAt(y)[x], right != c.stencil ? 255 : 0) << x << ", " << y;
      }
    Raster32* colour = decodeImage(image.get());
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(pixelWord(colour, 0, 0), 0xFFFF0000u);
  }
}

// An SMask wins over a Mask image that is no stencil; a stencil Mask is
// kept beside an SMask as before.
TEST(ImageMismatch, SoftMaskEntryWinsOverMaskImage) {
  const std::string data(3, '\x80');
  TestDoc t({
      {1, streamBody("/Subtype /Image /Width 3 /Height 1 /ColorSpace /DeviceGray /Mask 2 0 R /SMask 3 0 R", data)},
      {2, streamBody("/Subtype /Image /Width 3 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 1", "\xA0")},
      {3, streamBody("/Subtype /Image /Width 3 /Height 1 /ColorSpace /DeviceGray", "\x10\x20\x30")},
      {4, streamBody("/Subtype /Image /Width 3 /Height 1 /ColorSpace /DeviceGray /Mask 5 0 R /SMask 3 0 R", data)},
      {5, streamBody("/Subtype /Image /Width 3 /Height 1 /ImageMask true", "\xA0")},
  });
  auto a = imageOfObject(t.doc(), 1);
  loadImage(a.get());
  EXPECT_EQ(a->maskImage, nullptr);
  ASSERT_NE(a->softMaskImage, nullptr);
  Raster8* m = decodeSoftMask(a->softMaskImage.get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->rowAt(0)[0], 0x10);
  auto b = imageOfObject(t.doc(), 4);
  loadImage(b.get());
  EXPECT_NE(b->maskImage, nullptr);
  EXPECT_NE(b->softMaskImage, nullptr);
}

// An image of no size (no Width and Height, or 0 x 0) is loaded once: a
// second load and the feature check keep the colour space, reader and
// children the first load made (the sanitizers see anything dropped).
TEST(ImageMismatch, ImageOfNoSizeLoadsOnce) {
  TestDoc t({
      {1, streamBody("/Subtype /Image /ColorSpace /DeviceRGB /SMask 2 0 R", "abc")},
      {2, streamBody("/Subtype /Image /ColorSpace /DeviceGray", "x")},
      {3, streamBody("/Subtype /Image /Width 0 /Height 0 /ColorSpace [/Indexed /DeviceRGB 0 <000000>]", "x")},
  });
  for (int32_t n : {1, 3}) {
    SCOPED_TRACE(n);
    auto image = imageOfObject(t.doc(), n);
    loadImage(image.get());
    EXPECT_TRUE(image->flags & LOADED);
    EXPECT_FALSE(image->isReady());
    const ColorSpace* space = image->colorSpace;
    const StreamFilter* reader = image->reader.get();
    const PdfImage* smask = image->softMaskImage.get();
    ASSERT_NE(space, nullptr);
    for (int round = 0; round < 3; ++round) {
      loadImage(image.get());
      EXPECT_EQ(image->unsupportedCode(), 0);
      EXPECT_EQ(image->colorSpace, space);
      EXPECT_EQ(image->reader.get(), reader);
      EXPECT_EQ(image->softMaskImage.get(), smask);
    }
    EXPECT_EQ(decodeImage(image.get()), nullptr);
    // Released, it is read again from its dictionary.
    releaseImageData(image.get());
    EXPECT_EQ(image->flags & LOADED, 0);
    loadImage(image.get());
    EXPECT_NE(image->colorSpace, nullptr);
  }
}

}  // namespace
