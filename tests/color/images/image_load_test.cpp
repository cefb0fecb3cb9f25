// Reading image dictionaries: defaults, Interpolate, colour-key and Decode
// arrays, Matte, Mask and SMask children (cycles and self references),
// inline dictionaries, the feature check, and release and reload.
#include <gtest/gtest.h>

#include <string>

#include "color/color_space.h"
#include "color/images/pdf_image.h"
#include "color/spaces/device_spaces.h"
#include "color_test_support.h"
#include "image_test_support.h"

using namespace vex;

namespace {

std::string image(const std::string& entries, const std::string& data = "\x10\x80\xF0") {
  return streamBody("/Type /XObject /Subtype /Image /Width 3 /Height 1 " + entries, data);
}

TEST(ImageLoad, DictionaryEntries) {
  TestDoc t({
      {1, image("/ColorSpace /DeviceGray")},
      {2, image("/ColorSpace /DeviceGray /BitsPerComponent 8 /Interpolate true")},
      {3, image("/ColorSpace /DeviceGray /Interpolate false /Mask []")},
      {4, image("/ColorSpace /DeviceRGB /Mask [10 20 30 40] /Decode [1 0 0.5 2 0 1]", std::string(9, 'a'))},
      {5, image("/ColorSpace [/Indexed /DeviceRGB 15 <" + std::string(96, 'F') + ">] /Decode [15 0] /Mask [1 2 3]")},
      {6, image("/ColorSpace /DeviceGray /SMask 7 0 R")},
      {7, image("/ColorSpace /DeviceGray /Matte [0.5]")},
      {8, streamBody("", "")},
      {9, streamBody("/Subtype /Image /ColorSpace /DeviceGray /Width 2.6 /Height 8 0 R /ImageMask 10 0 R", "x")},
      {10, "true"},
  });
  auto load = [&](int32_t n) {
    auto img = imageOfObject(t.doc(), n);
    loadImage(img.get());
    return img;
  };
  auto a = load(1);
  EXPECT_EQ(a->bitsPerComponent, 8);
  EXPECT_EQ(a->flags & INTERPOLATE, 0);  // absent Interpolate clears it
  EXPECT_TRUE(a->isReady());
  EXPECT_EQ(load(2)->flags & INTERPOLATE, INTERPOLATE);

  auto c = load(3);
  EXPECT_EQ(c->flags & (HAS_MASK | INTERPOLATE), HAS_MASK);
  EXPECT_EQ(c->colorKeyMin[0], 0);
  EXPECT_EQ(c->colorKeyMax[0], 0);

  auto d = load(4);
  EXPECT_EQ(d->colorKeyMin[0], 10);
  EXPECT_EQ(d->colorKeyMax[0], 20);
  EXPECT_EQ(d->colorKeyMin[1], 30);
  EXPECT_EQ(d->colorKeyMax[1], 40);
  EXPECT_TRUE(d->flags & HAS_DECODE);
  EXPECT_EQ(d->decodeMin[0], 255);
  EXPECT_EQ(d->decodeMax[0], 0);
  // 0.5 reads as a real just below one half (decimal digits are summed in
  // truncated tenths of 2^26), so it scales to 127.
  EXPECT_EQ(d->decodeMin[1], 127);
  EXPECT_EQ(d->decodeMax[1], 255);

  auto e = load(5);  // Indexed: whole numbers; an odd Mask array leaves the last upper bound 0
  EXPECT_EQ(e->decodeMin[0], 15);
  EXPECT_EQ(e->decodeMax[0], 0);
  EXPECT_EQ(e->colorKeyMin[1], 3);
  EXPECT_EQ(e->colorKeyMax[1], 0);

  auto f = load(6);
  ASSERT_NE(f->softMaskImage, nullptr);
  EXPECT_TRUE(f->softMaskImage->isReady());
  EXPECT_EQ(f->matteColor[0], 127);
  EXPECT_EQ(f->matteColor[1], 127);
  EXPECT_EQ(f->matteColor[2], 127);
  EXPECT_EQ(f->matteColor[3], 255);
  EXPECT_EQ(f->flags & HAS_MASK, 0);  // an SMask sets no flag

  auto g = load(8);  // empty dictionary: not ready, never decodes
  EXPECT_FALSE(g->isReady());
  EXPECT_EQ(decodeImage(g.get()), nullptr);

  auto h = load(9);  // a real is rounded; a reference leads to its number or flag
  EXPECT_EQ(h->width, 3);
  EXPECT_EQ(h->height, 0);
  EXPECT_TRUE(h->flags & IMAGE_MASK);
}

// A -> SMask B -> Mask A, A -> Mask A, and a chain through children: every
// load ends, and a child's own masks are never read.
TEST(ImageLoad, MaskCyclesEnd) {
  TestDoc t({
      {1, image("/ColorSpace /DeviceGray /SMask 2 0 R")},
      {2, image("/ColorSpace /DeviceGray /Mask 1 0 R /SMask 1 0 R")},
      {3, image("/ColorSpace /DeviceGray /Mask 3 0 R /SMask 3 0 R")},
      {4, image("/ColorSpace /DeviceGray /Mask 5 0 R")},
      {5, image("/ImageMask true /Mask 4 0 R /SMask 4 0 R")},
  });
  auto a = imageOfObject(t.doc(), 1);
  loadImage(a.get());
  ASSERT_NE(a->softMaskImage, nullptr);
  EXPECT_EQ(a->softMaskImage->maskImage, nullptr);
  EXPECT_EQ(a->softMaskImage->softMaskImage, nullptr);

  auto self = imageOfObject(t.doc(), 3);
  loadImage(self.get());
  EXPECT_EQ(self->maskImage, nullptr);
  EXPECT_EQ(self->softMaskImage, nullptr);
  EXPECT_EQ(self->flags & HAS_MASK, 0);

  auto b = imageOfObject(t.doc(), 4);
  loadImage(b.get());
  ASSERT_NE(b->maskImage, nullptr);
  EXPECT_TRUE(b->flags & HAS_MASK);
  EXPECT_EQ(b->maskImage->maskImage, nullptr);
  ASSERT_NE(decodeStencilMask(b->maskImage.get()), nullptr);
}

TEST(ImageLoad, FeatureCheck) {
  TestDoc t({
      {1, image("/ColorSpace /DeviceGray /OPI << >>")},
      {2, image("/ColorSpace /DeviceGray /PS 3 0 R")},
      {3, image("/ColorSpace /DeviceRGB")},
      {4, "<< /Width 3 >>"},
  });
  EXPECT_EQ(imageOfObject(t.doc(), 1)->unsupportedCode(), 0x60208040);
  EXPECT_EQ(imageOfObject(t.doc(), 2)->unsupportedCode(), 0x60209040);
  EXPECT_EQ(imageOfObject(t.doc(), 4)->unsupportedCode(), 2);
  auto ok = imageOfObject(t.doc(), 3);
  EXPECT_EQ(ok->unsupportedCode(), 0);
  EXPECT_FALSE(ok->isReady());  // loaded for the check and released again
}

TEST(ImageLoad, ReleaseAndReload) {
  TestDoc t({{1, image("/ColorSpace /DeviceGray /BitsPerComponent 8 /SMask 2 0 R")}, {2, image("/ColorSpace /DeviceGray")}});
  auto img = imageOfObject(t.doc(), 1);
  loadImage(img.get());
  Raster32* first = decodeImage(img.get());
  ASSERT_NE(first, nullptr);
  const uint32_t pixel = pixelWord(first, 1, 0);
  EXPECT_EQ(pixel, 0xFF808080u);
  EXPECT_EQ(img->colorSpace, nullptr);  // an owned space goes with the decode
  releaseImageData(img.get());
  EXPECT_FALSE(img->isReady());
  EXPECT_EQ(img->softMaskImage, nullptr);
  EXPECT_EQ(img->colorBitmap, nullptr);
  EXPECT_EQ(img->flags, INTERPOLATE);
  loadImage(img.get());
  Raster32* second = decodeImage(img.get());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(pixelWord(second, 1, 0), pixel);
}

// Soft masks come only from DeviceGray samples (of 1, 2, 4, 8 or 16 bits,
// those below 8 scaled to 0-255); stencils from ImageMask or 1-bit images;
// the colour decoders refuse both stencils and SMaskInData images.
TEST(ImageLoad, WhichDecodersTakeWhichImages) {
  TestDoc t({
      {2, image("/ColorSpace [/CalGray << /WhitePoint [1 1 1] >>] /BitsPerComponent 8")},
      {3, image("/ColorSpace /DeviceGray /BitsPerComponent 4", "\x12\x30")},
      {4, image("/ImageMask true", "\xA0")},
      {5, image("/ColorSpace /DeviceRGB /SMaskInData 1", std::string(9, 'a'))},
      {6, image("/ColorSpace /DeviceGray /BitsPerComponent 2", "\x1B")},
  });
  auto load = [&](int32_t n) {
    auto img = imageOfObject(t.doc(), n);
    loadImage(img.get());
    return img;
  };
  EXPECT_EQ(decodeSoftMask(load(2).get()), nullptr);
  auto fourBits = load(3);
  Raster8* scaled = decodeSoftMask(fourBits.get());
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(scaled->rowAt(0)[0], 0x11);  // samples 1, 2, 3 times 17
  EXPECT_EQ(scaled->rowAt(0)[1], 0x22);
  EXPECT_EQ(scaled->rowAt(0)[2], 0x33);
  auto twoBits = load(6);  // samples 0, 1, 2 (of 00 01 10 11) times 85
  Raster8* quarters = decodeSoftMask(twoBits.get());
  ASSERT_NE(quarters, nullptr);
  EXPECT_EQ(quarters->rowAt(0)[0], 0);
  EXPECT_EQ(quarters->rowAt(0)[1], 85);
  EXPECT_EQ(quarters->rowAt(0)[2], 170);
  EXPECT_EQ(decodeStencilMask(load(3).get()), nullptr);
  EXPECT_EQ(decodeStencilMask(load(6).get()), nullptr);
  auto stencil = load(4);
  EXPECT_EQ(decodeImage(stencil.get()), nullptr);
  EXPECT_EQ(decodeImageGray(stencil.get()), nullptr);
  uint8_t palette[1024];
  EXPECT_EQ(buildImagePalette(stencil.get(), palette), nullptr);
  Raster8* mask = decodeStencilMask(stencil.get());
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->rowAt(0)[0], 0);  // bit 1: not painted
  EXPECT_EQ(mask->rowAt(0)[1], 255);
  EXPECT_EQ(decodeStencilMask(stencil.get()), mask);
  auto inData = load(5);
  EXPECT_EQ(decodeImage(inData.get()), nullptr);
  EXPECT_NE(inData->reader, nullptr);  // nothing consumed
  EXPECT_EQ(decodeImageGray(inData.get()), nullptr);
}

PdfValue dictValue(const std::string& text) { return parseValue(text); }

TEST(ImageLoad, InlineDictionaries) {
  const uint8_t data[] = {0x00, 0xFF, 0x80, 0x40};
  struct Row {
    const char* dict;
    int32_t width, height, bpc;
    uint16_t flags;
  } rows[] = {
      // Interpolation only where the dictionary asks for it (I or
      // Interpolate true): an enlarged inline image keeps sharp blocks.
      {"<< /W 2 /H 2 /CS /G >>", 2, 2, 8, INLINE},
      {"<< /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray /I false >>", 2, 2, 8, INLINE},
      {"<< /W 2 /H 2 /CS /G /I true >>", 2, 2, 8, INLINE | INTERPOLATE},
      {"<< /W 2 /H 2 /CS /G /Interpolate true >>", 2, 2, 8, INLINE | INTERPOLATE},
      {"<< /W 2 /H 2 /CS /G /I 1 >>", 2, 2, 8, INLINE},
      {"<< /W 1.6 /H 2.4 /BPC 8 /CS /G /D [1 0] >>", 2, 2, 8, INLINE | HAS_DECODE},
      // Sizes that are not numbers count as 0, whatever their payload.
      {"<< /W /Foo /H (ab) /CS /G >>", 0, 0, 8, INLINE},
      {"<< /W true /H [1 2] /CS /G >>", 0, 0, 8, INLINE},
      {"<< /W 2 /H 2 /IM true /BPC 1 >>", 2, 2, 1, INLINE | IMAGE_MASK},
      // A key given both ways is read by its full name.
      {"<< /W 4 /Width 2 /H 1 /Height 3 /BPC 4 /BitsPerComponent 8 /CS /G >>", 2, 3, 8, INLINE},
      {"<< /W 2 /H 2 /CS /G /I false /Interpolate true >>", 2, 2, 8, INLINE | INTERPOLATE},
      {"<< /W 2 /H 2 /IM false /ImageMask true /BPC 1 >>", 2, 2, 1, INLINE | IMAGE_MASK},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.dict);
    PdfValue v = dictValue(r.dict);
    ASSERT_EQ(v->kind, KIND_DICT);
    PdfImage img;
    parseInlineImage(&img, v->dict, data, sizeof data, nullptr);
    EXPECT_EQ(img.width, r.width);
    EXPECT_EQ(img.height, r.height);
    EXPECT_EQ(img.bitsPerComponent, r.bpc);
    EXPECT_EQ(img.flags, r.flags);
    EXPECT_NE(img.reader, nullptr);
  }
  // An unknown filter gives no reader, so the image never decodes.
  PdfValue bad = dictValue("<< /W 2 /H 2 /CS /G /F /Foo >>");
  PdfImage img;
  parseInlineImage(&img, bad->dict, data, sizeof data, nullptr);
  EXPECT_EQ(img.reader, nullptr);
  EXPECT_EQ(decodeImage(&img), nullptr);
}

}  // namespace
