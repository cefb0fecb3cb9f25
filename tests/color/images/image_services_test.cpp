// Images through the services an engine installs: the image XObjects of a
// page's resources, decoding and releasing through the services, an inline
// image borrowing a resources colour space, and the page thumbnail.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "color/color_service_impl.h"
#include "color/color_space.h"
#include "color/images/pdf_image.h"
#include "color_test_support.h"
#include "document/pages/pdf_page.h"
#include "document/pages/pdf_resources.h"
#include "image_test_support.h"

using namespace vex;

namespace {

const std::string kRedGreen = std::string("\xFF\x00\x00\x00\xFF\x00", 6);

const std::map<int, std::string> kObjects = {
    {1, "<< /Type /Catalog /Pages 2 0 R >>"},
    {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
    {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Thumb 6 0 R "
        "/Resources << /ColorSpace << /Cs1 [/Indexed /DeviceRGB 1 <0000FF FFFF00>] >> "
        "/XObject << /Im1 5 0 R >> >> >>"},
    {4, streamBody("", "q 10 0 0 10 0 0 cm /Im1 Do Q")},
    {5, streamBody("/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                   kRedGreen)},
    // Thumbnail: 2 x 1, left red, right green.
    {6, streamBody("/Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8", kRedGreen)},
};

class ImageServices : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.services.install(colorServiceImpl());
    p = std::make_unique<OpenedPage>(&engine, kObjects);
    ASSERT_NE(p->page, nullptr);
    r = p->page->resources;
    ASSERT_NE(r, nullptr);
  }
  EngineContext engine;
  std::unique_ptr<OpenedPage> p;
  PdfResources* r = nullptr;
};

TEST_F(ImageServices, ResourceImagesDecodeAndRelease) {
  const ResourceEntry* e = findResourceByName(&r->xobjects, "Im1");
  ASSERT_NE(e, nullptr);
  ASSERT_NE(e->xobject, nullptr);
  ASSERT_EQ(e->xobject->kind, XOBJECT_IMAGE);
  auto* image = static_cast<PdfImage*>(e->xobject);
  EXPECT_FALSE(image->isReady());  // loading is left to the first user
  EXPECT_EQ(image->flags, INTERPOLATE);
  EXPECT_EQ(r->checkConformance(), 0);

  ColorServices* cs = colorServiceImpl();
  Raster32* bitmap = cs->decodeImage(image);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(pixelWord(bitmap, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(pixelWord(bitmap, 1, 0), 0xFF00FF00u);
  EXPECT_EQ(cs->decodeImage(image), bitmap);
  cs->releaseImageData(image);
  EXPECT_FALSE(image->isReady());
  EXPECT_EQ(image->colorBitmap, nullptr);
}

TEST_F(ImageServices, InlineImageBorrowsResourceColourSpace) {
  const ResourceEntry* e = findResourceByName(&r->colorSpaces, "Cs1");
  ASSERT_NE(e, nullptr);
  ASSERT_NE(e->colorSpace, nullptr);
  PdfValue dict = parseValue("<< /W 3 /H 1 /BPC 1 /CS /Cs1 >>");
  const uint8_t data[] = {0x40};
  {
    PdfImage img;
    parseInlineImage(&img, dict->dict, data, 1, r);
    EXPECT_EQ(img.colorSpace, e->colorSpace);
    EXPECT_TRUE(img.flags & BORROWED_COLOR_SPACE);
    Raster32* bitmap = decodeImage(&img);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(pixelWord(bitmap, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(pixelWord(bitmap, 1, 0), 0xFFFFFF00u);
    EXPECT_EQ(img.colorSpace, e->colorSpace);  // a borrowed space stays after decoding
    releaseImageData(&img);
    EXPECT_EQ(img.colorSpace, e->colorSpace);
    EXPECT_EQ(img.flags, INTERPOLATE | BORROWED_COLOR_SPACE);
  }
  // Still the resources' object (the sanitizers see any early delete).
  EXPECT_EQ(static_cast<ColorSpace*>(e->colorSpace)->kind, CS_INDEXED);
  // A name the resources do not hold: borrowed nothing, no colour.
  PdfValue missing = parseValue("<< /W 3 /H 1 /BPC 1 /CS /Nope >>");
  PdfImage none;
  parseInlineImage(&none, missing->dict, data, 1, r);
  EXPECT_EQ(none.colorSpace, nullptr);
  EXPECT_EQ(decodeImage(&none), nullptr);
}

TEST_F(ImageServices, PageThumbnail) {
  Raster32 target;
  ASSERT_TRUE(target.initZeroed(40, 40, 160));
  int32_t out[4] = {};
  ASSERT_EQ(p->page->renderThumb(&target, out), 1);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 10);
  EXPECT_EQ(out[2], 40);
  EXPECT_EQ(out[3], 30);
  // Scaled with filtering: the outer columns keep the two colours.
  EXPECT_EQ(pixelWord(&target, 0, 20) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(pixelWord(&target, 39, 20) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(pixelWord(&target, 20, 2), 0u);  // outside the thumbnail's rectangle

  // Without the colour services the thumbnail is not drawn.
  OpenedPage bare(nullptr, kObjects);
  ASSERT_NE(bare.page, nullptr);
  EXPECT_EQ(bare.page->renderThumb(&target, out), 0);
}

}  // namespace
